/* melodeck: what the announcement of a song the player started waits for
   (processing thread only).
 *
 * A server may answer a play before its status shows the song (Mopidy
 * answers "playid" and its next status still names the song before): the
 * announcement then waits for the status to show the song asked for, as
 * long as the timed refresh after the command takes to come, so that it
 * never names the song that stopped.  "stopped" after a stop comes from the state, since a server
 * may name no song once stopped (BPD). */
#ifndef MELODECK_ANNOUNCEWAIT_H
#define MELODECK_ANNOUNCEWAIT_H

namespace melodeck {

/* The song of id id was asked to play. */
void mpdannounceawait(int id);
/* Another song than that of id id was asked for (next, prev). */
void mpdannounceawaitchange(int id);
/* A stop was asked for. */
void mpdannouncestop();

/* In a refresh whose status shows songid (-1 none) and whether it is
   stopped: whether an announcement due now waits for a later refresh
   instead (until the timed one has come), and whether "stopped" is to be
   shown for a stop asked for.  Each wish is forgotten once answered. */
bool mpdannouncewaits(int songid);
bool mpdannouncestopped(bool stopped);

/* Nothing awaited: a new connection. */
void mpdannounceforget();

}

#endif
