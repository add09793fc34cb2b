/* melodeck: playing what is found and the queue around the current song
   (processing thread): "queue" insert, searchplay and show.
 *
 * searchplay and show read the cached queue, as find does, once the
 * processing thread has brought it up to date: the refresh behind an edit
 * typed just before them is queued behind them. */
#ifndef MELODECK_QUEUEPLAY_H
#define MELODECK_QUEUEPLAY_H

#include "mpdtypes.h"

namespace melodeck {

inline bool mpdqueueplaycode(int code)
{
    return code >= MPDCMD_INSERT && code <= MPDCMD_SHOW;
}

/* The cached queue and current song as the server has them now, once every
   command before has run: the server's status asked for, and the refresh
   made when its queue version or current song differs from the cached
   one.  False when a request failed. */
bool mpdqueueuptodate(bool &announcesong);

/* Carry out the command code, one of mpdqueueplaycode's, on the open
   connection; a song started sets announcesong. */
bool mpdqueueplay(int code, const char *arg, bool &announcesong);

/* What "queue add" adds, right after the current song; at the end when
   nothing plays.  "added N songs" or "no songs found for TEXT". */
bool mpdqueueinsert(const char *arg);
/* Plays the first entry "queue find" would show; "playing POS: ENTRY" or
   "no songs found for TEXT".  A play asked for sets announcesong, as a
   typed play does; a search that finds nothing leaves it. */
bool mpdqueuesearchplay(const char *arg, bool &announcesong);
/* The current entry and the N (arg, digits; empty 3, at most 20) before
   and after it, "POS: ENTRY", the current one "POS> ENTRY"; "stopped". */
bool mpdqueueshow(const char *arg);

/* The position of the first cached entry that "queue find arg" shows; -1
   when none matches. */
int mpdqueuefirstmatch(const char *arg);

}

#endif
