/* melodeck: the shared records of the plug-in: the connection record, the
   command record and their codes. */
#ifndef MELODECK_MPDTYPES_H
#define MELODECK_MPDTYPES_H

#include "fixedstr.h"

struct mpd_connection;
struct mpd_status;
struct mpd_song;

namespace melodeck {

enum {
    MPDCONN_DISCONNECTED = 0,
    MPDCONN_DISCONNECTING = 1,
    MPDCONN_CONNECTING = 2,
    MPDCONN_CONNECTED = 3,
};

/* The consume and single modes: off, on, or on for one song only. */
enum {
    MPDMODE_OFF = 0,
    MPDMODE_ON = 1,
    MPDMODE_ONESHOT = 2,
};

/* Player states as libmpdclient reports them. */
enum {
    MPDPLAY_UNKNOWN = 0,
    MPDPLAY_STOP = 1,
    MPDPLAY_PLAY = 2,
    MPDPLAY_PAUSE = 3,
};

enum {
    MPDCMD_CONNECT = 0,
    MPDCMD_DISCONNECT = 1,
    MPDCMD_PLAY = 2,
    MPDCMD_PAUSE = 3,
    MPDCMD_STOP = 4,
    MPDCMD_SEEK = 5,
    MPDCMD_PREV = 6,
    MPDCMD_NEXT = 7,
    MPDCMD_VOLP = 8,
    MPDCMD_VOLM = 9,
    MPDCMD_VOL = 10,
    MPDCMD_MUTE = 11,
    MPDCMD_XFADE = 12,
    MPDCMD_CONSUME = 13,
    MPDCMD_RANDOM = 14,
    MPDCMD_REPEAT = 15,
    MPDCMD_SINGLE = 16,
    MPDCMD_REFRESH = 17,
    /* Choosing the music: the "queue" edits, saved playlists and the
       search in the cached queue. */
    MPDCMD_ADD = 18,
    MPDCMD_FIND = 19,
    MPDCMD_DEL = 20,
    MPDCMD_CLEAR = 21,
    MPDCMD_SHUFFLE = 22,
    MPDCMD_PLAYLISTS = 23,
    MPDCMD_LOAD = 24,
    MPDCMD_SAVE = 25,
    /* Browsing the library, paging a long list, moving entries and
       removing saved playlists. */
    MPDCMD_LS = 26,
    MPDCMD_ARTISTS = 27,
    MPDCMD_ALBUMS = 28,
    MPDCMD_MOVE = 29,
    MPDCMD_RM = 30,
    MPDCMD_MORE = 31,
    /* Playing what is found, the queue around the current song, the
       server's audio outputs and its library rescan. */
    MPDCMD_INSERT = 32,
    MPDCMD_SEARCHPLAY = 33,
    MPDCMD_SHOW = 34,
    MPDCMD_OUTPUTS = 35,
    MPDCMD_OUTPUT = 36,
    MPDCMD_UPDATE = 37,
    /* A saved playlist looked into, grown by the current song, renamed. */
    MPDCMD_PLAYLIST = 38,
    MPDCMD_ADDTO = 39,
    MPDCMD_RENAME = 40,
};

enum { MPDCMD_LIMIT = 32 };

enum { MPD_RECONNECT_MAX = 3600 };

extern const char MPD_DEFAULTHOST[];
enum { MPD_DEFAULTPORT = 6600 };
/* The default current-song format; \f is the console's markup byte. */
extern const char MPD_DEFAULTCPFMT[];
/* The default queue-entry format: album, artist, title and total time. */
extern const char MPD_DEFAULTQUEUEFMT[];

/* The one connection record.  Settings (host to qfmt, verbose, reconnect)
   are written
   by the host thread; the cached player state and the library objects by
   the processing thread; connstate by both.  All under connlock. */
struct mpdconnection {
    fixedstr host;
    int port;
    fixedstr password;
    fixedstr cpfmt;
    /* The format of a queue entry shown without one of its own. */
    fixedstr qfmt;
    int volume;
    int mutedvolume;
    int songid;
    int songpos;
    int consume; /* MPDMODE_OFF, MPDMODE_ON, MPDMODE_ONESHOT */
    bool random;
    bool repeat;
    int single; /* as consume */
    unsigned crossfade;
    unsigned kbitrate;
    int verbose;
    /* Seconds between attempts to connect again after the connection was
       lost; 0 never. */
    int reconnect;
    /* The processing thread is connecting again by itself: between its
       attempts and during one, the player may still "disconnect". */
    bool retrying;
    int connstate;
    unsigned queueversion;
    bool queuebusy;
    int playstate;
    mpd_connection *conn;
    /* The game thread shut conn's socket down for the player's
       disconnect: whatever fails on it from then on is that disconnect. */
    bool cut;
    mpd_status *status;
    mpd_song *cursong;

    mpdconnection();
    ~mpdconnection();
    mpdconnection(const mpdconnection &) = delete;
    mpdconnection &operator=(const mpdconnection &) = delete;

    /* Back to the disconnected state: frees the library objects and the
       cached queue; keeps the settings.  Takes no lock. */
    void reset();
};

struct mpdcommand {
    int code;
    fixedstr arg;

    /* Fill a freshly allocated command; a null text counts as empty. */
    void create(int code, const char *text);
};

}

#endif
