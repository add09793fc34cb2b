/* melodeck: connecting again by itself after a lost connection, every
   "reconnect" seconds (processing thread) */
#ifndef MELODECK_RECONNECT_H
#define MELODECK_RECONNECT_H

namespace melodeck {

/* The thread's own record of a retry to come. */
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

/* Make the retry that mpdretrywaitms found due, unless a connect of the
   player's is under way: quietly, to the same host, port and password.
   True when it connected (a refresh is then to follow). */
bool mpdretryattempt(mpdretry &retry);

}

#endif
