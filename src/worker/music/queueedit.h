/* melodeck: choosing the music (processing thread): the queue edits, the
   saved playlists, the search in the cached queue, browsing the library
   and paging through the last long list.
 *
 * Each is one function of the player actions' shape, the command's
 * argument in, true on success, and a fixed handful of requests whatever
 * the size of the library or the queue.  Their news goes to the console
 * as "melodeck: TEXT" through conprintsafe; a failure is reported by the
 * thread's error path, which keeps the connection when the server merely
 * refused the request. */
#ifndef MELODECK_QUEUEEDIT_H
#define MELODECK_QUEUEEDIT_H

#include "fixedstr.h"
#include "mpdtypes.h"

struct mpd_connection;
struct mpd_pair;

namespace melodeck {

struct mpdlistline;

inline bool mpdqueueeditcode(int code)
{
    return code >= MPDCMD_ADD && code <= MPDCMD_MORE;
}

/* Carry out the command code, one of mpdqueueeditcode's, on the open
   connection. */
bool mpdqueueedit(int code, const char *arg);

inline bool mpdplaylisteditcode(int code)
{
    return code >= MPDCMD_PLAYLIST && code <= MPDCMD_RENAME;
}

/* The same for one of mpdplaylisteditcode's. */
bool mpdplaylistedit(int code, const char *arg);

/* Text typed in the game's character set, as the server wants it. */
struct mpdutf8arg {
    char text[2 * FIXEDSTR_SIZE];
    explicit mpdutf8arg(const char *arg);
};

/* The player's qfmt, the format of the entries this thread prints: the
   game thread may set it meanwhile, so it is copied under connlock. */
void mpdcopyqfmt(fixedstr &format);

/* The next pair of a long answer, named name (null: any), or null at its
   end; every so often the acknowledgement of what came is pushed out, as
   the queue's listings do (recvlisting.h), else a list of a few thousand
   names stands still up to 40 ms.  pairs counts them for it, from 0. */
mpd_pair *mpdrecvlistpair(mpd_connection *conn, const char *name, unsigned &pairs);

/* A text that is no path of the library was refused as such, and the
   refusal cleared. */
bool mpdunknownpath(mpd_connection *conn);

/* The queue's length in the server's status; false when the request
   failed. */
bool mpdserverqueuelength(mpd_connection *conn, unsigned &length);
/* "added N songs". */
void mpdreportcount(unsigned added);
/* The same for the growth from before to after. */
void mpdreportadded(unsigned before, unsigned after);
/* The same for what the add counted (addcount.h), or "no songs found for
   ARG" when it added nothing. */
void mpdreportfound(const char *arg);

/* What "queue add" takes, the text arg as typed: a search of one tag
   ("album:OK Computer", "artist=Björk": readtagsearch.h), a URL, a path
   of the library, or else a search on every tag; at the end of the queue, or with
   aftercurrent right after the current song (the server's "+0", protocol
   0.23.1 on, with a current song), counted in addcount (addcount.h).
   False when the server refused it or the connection failed. */
bool mpdaddtext(mpd_connection *conn, const char *arg, bool aftercurrent);
/* What a line of a numbered list stands for, the same way: a folder or a
   song by its path, every song of an artist or of an album (of its
   artist, if the list was for one), a saved playlist. */
bool mpdaddline(mpd_connection *conn, const mpdlistline &line, bool aftercurrent);
/* The line picked, when not null, else the text typed. */
bool mpdaddchosen(mpd_connection *conn, const char *arg, const mpdlistline *line, bool aftercurrent);
/* For an add or a load the server refused: "added N songs" first when it
   added some before the refusal (the queue's limit reached on the way).
   Always false, the request having failed; the refusal is held for the
   error path while the length is asked. */
bool mpdaddrefused(mpd_connection *conn, unsigned before);
/* The same for an add that counted (addcount.h): what it added, or the
   growth since the length ahead of it. */
bool mpdaddfailed(mpd_connection *conn);

/* The most requests sent in one command list: mpd's bound on a list
   (max_command_list_size, 2 MiB by default) holds far more, and the
   server's answer to a list comes only at its end. */
static const unsigned MPDEDIT_LISTSIZE = 512;

bool mpdqueueadd(const char *arg);
bool mpdqueuefind(const char *arg);
bool mpdqueuedel(const char *arg);
bool mpdqueueclearall(const char *arg);
bool mpdqueueshuffle(const char *arg);
/* mpdqueuedel, mpdqueueclearall, mpdqueueshuffle and mpdqueuemove, each
   with its line once the server has done it: "deleted N songs", "cleared
   N songs", "shuffled N songs", "moved FROM to TO". */
bool mpdqueuedelreported(const char *arg);
bool mpdqueueclearreported(const char *arg);
bool mpdqueueshufflereported(const char *arg);
bool mpdqueuemovereported(const char *arg);
bool mpdplaylists(const char *arg);
bool mpdplaylistload(const char *arg);
/* The queue saved as the playlist arg ("NAME", or "NAME replace" to put it
   in the place of one that exists: mpd 0.24's save mode, or on an older
   server saved aside, the old one removed and the new renamed); "saved
   NAME". */
bool mpdplaylistsave(const char *arg);
/* The songs of the saved playlist arg ("NAME" or "#N" of the playlists),
   "N: ENTRY" in qfmt from 1, a page at a time; "no such playlist NAME". */
bool mpdplaylistshow(const char *arg);
/* The current song appended to the saved playlist arg, which the server
   makes when it has none: "added to NAME"; "error: not playing" when
   nothing plays or pauses. */
bool mpdplaylistaddto(const char *arg);
/* "OLD NEW": the saved playlist OLD (a name of one word, or "#N") named
   NEW, the rest; "renamed OLD to NEW". */
bool mpdplaylistrename(const char *arg);

/* Browsing the library and paging: each list printed replaces the one
   kept for "queue more" (keptlist.h). */
bool mpdlibraryls(const char *arg);
bool mpdlibraryartists(const char *arg);
bool mpdlibraryalbums(const char *arg);
bool mpdqueuemove(const char *arg);
bool mpdplaylistrm(const char *arg);
bool mpdlistmore(const char *arg);

}

#endif
