#include "idlewait.h"

#include "asyncio.h"
#include "connect.h"
#include "shell/locks.h"

#include <errno.h>
#include <mpd/async.h>
#include <mpd/client.h>
#include <poll.h>
#include <string.h>

namespace melodeck {

static const enum mpd_idle IDLE_EVENTS =
    (enum mpd_idle)(MPD_IDLE_PLAYER | MPD_IDLE_MIXER | MPD_IDLE_OPTIONS | MPD_IDLE_QUEUE |
                    /* the outputs' switches and the rescan's start and end */
                    MPD_IDLE_OUTPUT | MPD_IDLE_UPDATE |
                    /* a library update, which may retag queued songs */
                    MPD_IDLE_DATABASE);

/* Where the server's idle mode stands: processing thread only, reset with
   every connection. */
enum idlestate {
    IDLE_OUT,    /* not in idle mode */
    IDLE_IN,     /* "idle" sent, nothing answered */
    IDLE_ENDING, /* "noidle" queued or sent behind it, the answer not read */
};
static idlestate state = IDLE_OUT;
static unsigned heard = 0; /* for mpdidlenews */

/* Both descriptors at once; an interrupted wait counts as a wake-up, the
   loop looks at everything again anyway. */
static int waitfor(pollfd *fds, int n, unsigned ms)
{
    int ready = poll(fds, n, (int)ms);
    if (ready < 0 && errno == EINTR) return 1;
    return ready;
}

/* A failure of the exchange: idle mode is over with the connection. */
static bool failed(const char *why)
{
    mpdasyncfail(why);
    state = IDLE_OUT;
    return false;
}

/* A failure whose reason the layer's call kept. */
static bool lost()
{
    state = IDLE_OUT;
    return false;
}

static bool flush(mpd_async *async)
{
    return mpdasyncflush(async) || lost();
}

/* The answer to idle or noidle: "changed: NAME" lines, then "OK".  Any
   other line is a broken answer. */
static bool readanswer(mpd_async *async, enum mpd_idle &events)
{
    long long start = mpdasyncnow();
    events = (enum mpd_idle)0;
    for (;;) {
        char *line = mpdasyncline(async, start);
        if (!line) return lost();
        if (strcmp(line, "OK") == 0) {
            state = IDLE_OUT;
            heard |= events;
            return true;
        }
        if (strncmp(line, "changed: ", 9) != 0) return failed("Failed to parse MPD response");
        events = (enum mpd_idle)(events | mpd_idle_name_parse(line + 9));
    }
}

/* "idle" with the names of IDLE_EVENTS, in the order libmpdclient gives
   them. */
static bool sendidle(mpd_async *async)
{
    char text[128] = "idle";
    for (unsigned bit = 1; bit <= (unsigned)IDLE_EVENTS; bit <<= 1) {
        if (!(IDLE_EVENTS & bit)) continue;
        const char *name = mpd_idle_name((enum mpd_idle)bit);
        if (!name) continue;
        strncat(text, " ", sizeof text - strlen(text) - 1);
        strncat(text, name, sizeof text - strlen(text) - 1);
    }
    if (!mpd_async_send_command(async, text, (const char *)0)) {
        mpdasynclayerfailed(async);
        return lost();
    }
    return flush(async);
}

mpdidleoutcome mpdidlewait(mpd_connection *conn, unsigned ms)
{
    pollfd fds[2] = {{wakefd, POLLIN, 0}, {-1, POLLIN, 0}};
    if (!conn) return waitfor(fds, 1, ms) == 0 ? IDLE_TIMEOUT : IDLE_WOKEN;

    mpdasyncclear();
    mpd_async *async = mpd_connection_get_async(conn);
    if (state == IDLE_ENDING && !mpdidlesettle(conn)) return IDLE_FAILED;
    if (state == IDLE_OUT) {
        if (!sendidle(async)) return IDLE_FAILED;
        state = IDLE_IN;
    }
    fds[1].fd = mpd_async_get_fd(async);
    int n = waitfor(fds, 2, ms);
    if (n > 0 && fds[1].revents) {
        /* The answer to idle: its events, or the connection's end. */
        enum mpd_idle events;
        if (!readanswer(async, events)) return IDLE_FAILED;
        return IDLE_NEWS;
    }
    return n == 0 ? IDLE_TIMEOUT : IDLE_WOKEN;
}

mpdidleoutcome mpdidleend(mpd_connection *conn)
{
    mpdidleendwith(conn);
    if (state != IDLE_ENDING) return IDLE_WOKEN;
    mpd_async *async = mpd_connection_get_async(conn);
    enum mpd_idle events;
    if (!flush(async) || !readanswer(async, events)) return IDLE_FAILED;
    /* News that crossed the noidle comes with its answer. */
    return events != 0 ? IDLE_NEWS : IDLE_WOKEN;
}

void mpdidleendwith(mpd_connection *conn)
{
    if (state != IDLE_IN) return;
    mpdasyncclear();
    /* Should the buffer refuse it, the write that follows fails on the
       layer's error, as the connection's next call does. */
    mpd_async_send_command(mpd_connection_get_async(conn), "noidle", (const char *)0);
    state = IDLE_ENDING;
}

bool mpdidleanswered(mpd_connection *conn)
{
    if (state != IDLE_ENDING) return true;
    enum mpd_idle events;
    return readanswer(mpd_connection_get_async(conn), events);
}

bool mpdidlesettle(mpd_connection *conn)
{
    if (state != IDLE_ENDING) return true;
    mpd_async *async = mpd_connection_get_async(conn);
    /* A request that went out took the noidle with it; had it read the
       idle answer, the state would say so. */
    if (!(mpd_async_events(async) & MPD_ASYNC_EVENT_WRITE))
        return failed("a request read the answer to noidle as its own");
    enum mpd_idle events;
    return flush(async) && readanswer(async, events);
}

unsigned mpdidlenews()
{
    unsigned events = heard;
    heard = 0;
    return events;
}

void mpdidleforget()
{
    state = IDLE_OUT;
    mpdasyncclear();
    heard = 0;
}

}
