/* melodeck: connecting again by itself after a lost connection, every
   "reconnect" seconds (processing thread) */
#ifndef MELODECK_RECONNECT_H
#define MELODECK_RECONNECT_H

#include "connect.h"

namespace melodeck {

/* The thread's own record of a retry to come; connection.retrying shows
   it to the game thread. */
struct mpdretry {
    bool pending;
    long long since; /* ms on the monotonic clock: the loss or last failed attempt */
};

/* The connection was lost, or a connect could not reach the server: a
   retry comes "reconnect" seconds from now, if the setting is on. */
void mpdretryschedule(mpdretry &retry);

/* The player's own connect or disconnect, or a refused password: no retry. */
void mpdretrycancel(mpdretry &retry);

/* How long the idle wait may sleep, at most maxms: less when a retry falls
   due sooner, 0 when it is due. */
unsigned mpdretrywaitms(mpdretry &retry, unsigned maxms);

/* Make the retry that mpdretrywaitms found due, quietly (but for a
   refusal, which ends the retries and says so), to the same host, port
   and password, unless the player has asked for something meanwhile;
   connstate stays disconnected for the player while it runs.
   True when it connected (a refresh is then to follow). */
bool mpdretryattempt(mpdretry &retry);

/* The player's connect failed with result (it has said why): reset
   quietly, and when no server answered the retries start. */
void mpdconnectfailed(mpdretry &retry, mpdconnectresult result);

/* A request failed and the connection goes, with "disconnected from mpd";
   the retries start, unless a disconnect of the player's was pending:
   then the loss ends as that disconnect does. */
void mpdconnectionlost(mpdretry &retry);

}

#endif
