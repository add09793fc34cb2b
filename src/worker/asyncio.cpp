/*
 * Waits on the socket of a libmpdclient asynchronous layer and moves bytes through it, with one
 * budget of MPD_TIMEOUT_MS for a whole operation rather than for each wait. mpdasyncline goes
 * round the layer's buffer, mpdasyncawait and a read until a line is complete, while mpdasyncflush
 * only drains output and counts its time from its own start. Failing paths leave their reason in
 * one shared pointer, which stays until the next failure or mpdasyncclear.
 */
#include "asyncio.h"

#include "connect.h"

#include <errno.h>
#include <mpd/async.h>
#include <poll.h>
#include <string.h>
#include <time.h>

namespace melodeck {

static const char *failure = 0;

long long mpdasyncnow()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

bool mpdasyncfail(const char *why)
{
    failure = why;
    return false;
}

const char *mpdasyncfailure()
{
    return failure;
}

void mpdasyncclear()
{
    failure = 0;
}

bool mpdasynclayerfailed(mpd_async *async)
{
    const char *text = mpd_async_get_error_message(async);
    return mpdasyncfail(text ? text : "unknown");
}

/* Waits until the socket is ready for events, within the connection's
   time-out counted from start. */
static bool ready(mpd_async *async, short events, long long start)
{
    for (;;) {
        // Worked out again on each turn, so that a poll cut short by a signal resumes with what is
        // left: started at 1000, now at 4000, 1000 + 5000 - 4000 leaves 2000 ms.
        long long left = start + MPD_TIMEOUT_MS - mpdasyncnow();
        if (left <= 0) return mpdasyncfail("Timeout");
        pollfd fd = {mpd_async_get_fd(async), events, 0};
        int n = poll(&fd, 1, (int)left);
        if (n > 0) return true;
        if (n == 0) return mpdasyncfail("Timeout");
        if (errno != EINTR) return mpdasyncfail(strerror(errno));
    }
}

bool mpdasyncflush(mpd_async *async)
{
    long long start = mpdasyncnow();
    while (mpd_async_events(async) & MPD_ASYNC_EVENT_WRITE) {
        if (!ready(async, POLLOUT, start)) return false;
        if (!mpd_async_io(async, MPD_ASYNC_EVENT_WRITE)) return mpdasynclayerfailed(async);
    }
    return true;
}

mpdasyncwaited mpdasyncawait(mpd_async *async, long long start)
{
    for (;;) {
        long long left = start + MPD_TIMEOUT_MS - mpdasyncnow();
        if (left <= 0) {
            mpdasyncfail("Timeout");
            return ASYNC_FAILED;
        }
        // POLLOUT is asked for only while output is held: a socket with room to send is ready at
        // once, and the wait for an answer would spin.
        bool writing = (mpd_async_events(async) & MPD_ASYNC_EVENT_WRITE) != 0;
        pollfd fd = {mpd_async_get_fd(async), (short)(POLLIN | (writing ? POLLOUT : 0)), 0};
        int n = poll(&fd, 1, (int)left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            mpdasyncfail(n == 0 ? "Timeout" : strerror(errno));
            return ASYNC_FAILED;
        }
        if ((fd.revents & POLLOUT) && !mpd_async_io(async, MPD_ASYNC_EVENT_WRITE)) {
            mpdasynclayerfailed(async);
            return ASYNC_FAILED;
        }
        /* the read then tells what an end or an error of the socket was */
        return fd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL) ? ASYNC_READABLE : ASYNC_WRITTEN;
    }
}

char *mpdasyncline(mpd_async *async, long long start)
{
    for (;;) {
        // One read may bring several lines, so the buffer is tried before the wait: waiting first
        // could time out on an answer already received.
        if (char *line = mpd_async_recv_line(async)) return line;
        if (mpd_async_get_error(async) != MPD_ERROR_SUCCESS) {
            mpdasynclayerfailed(async);
            return 0;
        }
        mpdasyncwaited waited = mpdasyncawait(async, start);
        if (waited == ASYNC_FAILED) return 0;
        if (waited == ASYNC_WRITTEN) continue;
        if (!mpd_async_io(async, MPD_ASYNC_EVENT_READ)) {
            mpdasynclayerfailed(async);
            return 0;
        }
    }
}

}
