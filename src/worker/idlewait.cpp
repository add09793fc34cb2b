#include "idlewait.h"

#include "shell/locks.h"

#include <errno.h>
#include <mpd/client.h>
#include <poll.h>

namespace melodeck {

static const enum mpd_idle IDLE_EVENTS =
    (enum mpd_idle)(MPD_IDLE_PLAYER | MPD_IDLE_MIXER | MPD_IDLE_OPTIONS | MPD_IDLE_QUEUE |
                    /* the outputs' switches and the rescan's start and end */
                    MPD_IDLE_OUTPUT | MPD_IDLE_UPDATE |
                    /* a library update, which may retag queued songs */
                    MPD_IDLE_DATABASE);

/* Both descriptors at once; an interrupted wait counts as a wake-up, the
   loop looks at everything again anyway. */
static int waitfor(pollfd *fds, int n, unsigned ms)
{
    int ready = poll(fds, n, (int)ms);
    if (ready < 0 && errno == EINTR) return 1;
    return ready;
}

mpdidleoutcome mpdidlewait(mpd_connection *conn, unsigned ms, unsigned &events)
{
    events = 0;
    pollfd fds[2] = {{wakefd, POLLIN, 0}, {-1, POLLIN, 0}};
    if (!conn) return waitfor(fds, 1, ms) == 0 ? IDLE_TIMEOUT : IDLE_WOKEN;

    if (!mpd_send_idle_mask(conn, IDLE_EVENTS)) return IDLE_FAILED;
    fds[1].fd = mpd_connection_get_fd(conn);
    int ready = waitfor(fds, 2, ms);
    if (ready > 0 && fds[1].revents) {
        /* The answer to idle: its events, or the connection's end. */
        events = mpd_recv_idle(conn, false);
        if (events == 0 && mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) return IDLE_FAILED;
        return IDLE_NEWS;
    }
    /* Out of idle mode for what comes next; news that crossed the noidle
       comes with its answer. */
    if (!mpd_send_noidle(conn)) return IDLE_FAILED;
    events = mpd_recv_idle(conn, false);
    if (events == 0 && mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) return IDLE_FAILED;
    if (events != 0) return IDLE_NEWS;
    return ready == 0 ? IDLE_TIMEOUT : IDLE_WOKEN;
}

}
