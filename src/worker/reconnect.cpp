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

/* The thread's record and the game thread's view of it change together. */
static void setpending(mpdretry &retry, bool pending)
{
    takelock(connlock);
    retry.pending = pending;
    connection.retrying = pending;
    droplock(connlock);
}

void mpdretryschedule(mpdretry &retry)
{
    retry.since = nowms();
    setpending(retry, period() > 0);
}

void mpdretrycancel(mpdretry &retry)
{
    setpending(retry, false);
}

unsigned mpdretrywaitms(mpdretry &retry, unsigned maxms)
{
    if (!retry.pending) return maxms;
    int seconds = period();
    if (seconds <= 0) {
        setpending(retry, false);
        return maxms;
    }
    long long left = retry.since + seconds * 1000LL - nowms();
    if (left <= 0) return 0;
    return left < (long long)maxms ? (unsigned)left : maxms;
}

bool mpdretryattempt(mpdretry &retry)
{
    mpdconnectresult result = mpdconnect(true);
    if (result == CONNECT_UNREACHABLE) {
        mpdretryschedule(retry);
        return false;
    }
    /* Connected; or the password refused, which no retry can help; or the
       player's own connect or disconnect, or deinit, came meanwhile and
       takes over. */
    mpdretrycancel(retry);
    return result == CONNECT_DONE;
}

void mpdconnectfailed(mpdretry &retry, mpdconnectresult result)
{
    /* One locked step: a "disconnect" of the player's either finds the
       retries under way or is refused, never discarded by the reset. */
    takelock(connlock);
    mpddisconnect(false);
    if (result == CONNECT_UNREACHABLE) mpdretryschedule(retry);
    droplock(connlock);
}

void mpdconnectionlost(mpdretry &retry)
{
    takelock(connlock);
    /* A disconnect of the player's waiting behind the failure, or one that
       cut the connection under it (a connect may be typed behind that):
       the failure has done what it asked for, and nothing is to come
       back. */
    bool asked = connection.connstate == MPDCONN_DISCONNECTING || connection.cut;
    mpddisconnect(true);
    if (asked)
        mpdretrycancel(retry);
    else
        mpdretryschedule(retry);
    droplock(connlock);
}

}
