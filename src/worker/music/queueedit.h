/* melodeck: choosing the music (processing thread): the queue edits, the
   saved playlists and the search in the cached queue.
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

namespace melodeck {

inline bool mpdqueueeditcode(int code)
{
    return code >= MPDCMD_ADD && code <= MPDCMD_SAVE;
}

/* Carry out the command code, one of mpdqueueeditcode's, on the open
   connection. */
bool mpdqueueedit(int code, const char *arg);

/* Text typed in the game's character set, as the server wants it. */
struct mpdutf8arg {
    char text[2 * FIXEDSTR_SIZE];
    explicit mpdutf8arg(const char *arg);
};

/* The queue's length in the server's status; false when the request
   failed. */
bool mpdserverqueuelength(mpd_connection *conn, unsigned &length);
/* "added N songs" for the growth from before to after. */
void mpdreportadded(unsigned before, unsigned after);
/* For an add or a load the server refused: "added N songs" first when it
   added some before the refusal (the queue's limit reached on the way).
   Always false, the request having failed; the refusal is held for the
   error path while the length is asked. */
bool mpdaddrefused(mpd_connection *conn, unsigned before);

bool mpdqueueadd(const char *arg);
bool mpdqueuefind(const char *arg);
bool mpdqueuedel(const char *arg);
bool mpdqueueclearall(const char *arg);
bool mpdqueueshuffle(const char *arg);
bool mpdplaylists(const char *arg);
bool mpdplaylistload(const char *arg);
bool mpdplaylistsave(const char *arg);

}

#endif
