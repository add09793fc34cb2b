/* melodeck: the pending commands between the host thread and the
   processing thread */
#ifndef MELODECK_COMMANDQUEUE_H
#define MELODECK_COMMANDQUEUE_H

#include "mpdtypes.h"

namespace melodeck {

/* Host thread: queue cmd unless MPDCMD_LIMIT commands are pending, then wake
   the processing thread; a repeat of the last pending command is folded
   into it instead (mpdcmdmerge), whatever the number pending.  A
   disconnect is taken past the limit too, unless one is pending: the
   player's way out of a server that holds every command up, and it
   discards what is pending anyway.  Takes cmd over either way; 1 queued
   or folded, 0 refused. */
int addmpdcmdandsignal(mpdcommand *cmd);

/* Under cmdlock: fold cmd into the last pending command but the
   refreshes, where the two in a row do what the one then does, so that a
   key held down faster than the server answers loses nothing and fills
   no list: volume steps of one direction add up and a volume set takes
   the steps behind it along; a next or a prev counts the ones behind it;
   a seek to a place replaces the one before, and seconds add to a time
   or to seconds of the same direction.  The folded command keeps a code
   of the player actions, whose taking up of idle mode is alike
   (processthread.cpp).  True when folded: cmd is the caller's still. */
bool mpdcmdmerge(const mpdcommand &cmd);

/* Wake the processing thread if it is waiting. */
void signalprocessthread();

/* Whether deinit has cleared the run flag; takes cmdlock, so the caller
   holds no lock that ranks after it. */
bool mpdstopping();

/* The rest is the processing thread's side; the caller holds cmdlock. */

/* The oldest pending command, removed from the list; null when none. */
mpdcommand *mpdcmdtake();

/* Append a refresh, past the limit and without a wake-up. */
void mpdcmdappendrefresh();

/* Bit for a command code, for mpdcmddiscard's keep mask.  The codes run
   past 31, so the mask has 64 bits: a 32-bit one would wrap the later
   codes onto the connect's and the disconnect's bits. */
typedef unsigned long long mpdcmdmask;
static_assert(MPDCMD_RENAME < 64, "every command code has a bit");
inline mpdcmdmask mpdcmdbit(int code) { return 1ull << code; }

/* Delete pending commands unexecuted, the last first, except those whose
   code is in keep, which stay in their order.  Returns the keep codes found. */
mpdcmdmask mpdcmddiscard(mpdcmdmask keep);

/* Whether a command of the code is pending. */
bool mpdcmdpending(int code);

/* Delete pending commands unexecuted, the last first, except the last
   connect when no disconnect came after it: the player's last word on the
   connection.  True when that connect was kept. */
bool mpdcmdkeeplastconnect();

}

#endif
