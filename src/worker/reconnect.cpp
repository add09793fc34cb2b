#include "reconnect.h"

#include "connect.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <time.h>

namespace melodeck {

/* The monotonic clock: a retry is due after so many seconds, whatever the
   wall clock does meanwhile (a suspended laptop, a time server). */
static long long nowms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The setting, read now, so that a change shortens or ends a wait. */
static int period()
{
    takelock(connlock);
    int seconds = connection.reconnect;
    droplock(connlock);
    return seconds;
}

void mpdretryschedule(mpdretry &retry)
{
    retry.pending = period() > 0;
    retry.since = nowms();
}

void mpdretrycancel(mpdretry &retry)
{
    retry.pending = false;
}

unsigned mpdretrywaitms(mpdretry &retry, unsigned maxms)
{
    if (!retry.pending) return maxms;
    int seconds = period();
    if (seconds <= 0) {
        retry.pending = false;
        return maxms;
    }
    long long left = retry.since + seconds * 1000LL - nowms();
    if (left <= 0) return 0;
    return left < (long long)maxms ? (unsigned)left : maxms;
}

bool mpdretryattempt(mpdretry &retry)
{
    /* Connecting as a typed connect does: host, port and password stay as
       they are while connstate says connecting.  A connect of the player's
       already queued takes the place of the retries. */
    takelock(connlock);
    bool idle = connection.connstate == MPDCONN_DISCONNECTED;
    if (idle) connection.connstate = MPDCONN_CONNECTING;
    droplock(connlock);
    if (!idle) {
        retry.pending = false;
        return false;
    }

    mpdconnectresult result = mpdconnect(true);
    if (result == CONNECT_DONE) {
        retry.pending = false;
        return true;
    }
    mpddisconnect(false);
    if (result == CONNECT_REFUSED)
        retry.pending = false;
    else
        mpdretryschedule(retry);
    return false;
}

}
