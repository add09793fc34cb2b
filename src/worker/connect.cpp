#include "connect.h"

#include "commandqueue.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace melodeck {

/* The failure line of a connect, unless quiet; under connlock, then drops
   the object. */
static void connectfailed(bool quiet)
{
    const char *text = 0;
    if (mpd_connection_get_error(connection.conn) != MPD_ERROR_SUCCESS)
        text = mpd_connection_get_error_message(connection.conn);
    takelock(connlock);
    connection.connstate = MPDCONN_DISCONNECTED;
    if (!quiet)
        conmsgsafe(MSG_ERROR, "connection to mpd %s:%d failed (%s)", connection.host, connection.port,
                   text ? text : "unknown");
    mpd_connection_free(connection.conn);
    connection.conn = 0;
    droplock(connlock);
}

/* Leaving idle mode writes "noidle" a moment after "idle", whose
   acknowledgement the server holds back while it has nothing to answer;
   the kernel would hold the small write until then (up to 40 ms on every
   command the player gives).  libmpdclient writes whole requests, so
   nothing is gained by waiting. */
static void sendatonce(mpd_connection *conn)
{
    int on = 1;
    setsockopt(mpd_connection_get_fd(conn), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

mpdconnectresult mpdconnect(bool quiet)
{
    if (connection.conn) return CONNECT_OPEN;

    /* host, port and password are not rewritten while our connect is
       pending (connstate stays connecting), so they are read unlocked.  conn
       is stored under connlock: deinit looks at it from the game thread. */
    mpd_connection *conn = mpd_connection_new(connection.host, connection.port, MPD_TIMEOUT_MS);
    takelock(connlock);
    connection.conn = conn;
    droplock(connlock);
    if (!conn) {
        if (!quiet) conmsgsafe(MSG_ERROR, "couldn't create mpd_connection resource");
        return CONNECT_UNREACHABLE;
    }
    if (mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) {
        connectfailed(quiet);
        return CONNECT_UNREACHABLE;
    }
    sendatonce(conn);
    if (connection.password[0] && !mpd_run_password(conn, connection.password)) {
        /* Only a server's reply is a refusal; trying again cannot help it. */
        mpdconnectresult result =
            mpd_connection_get_error(conn) == MPD_ERROR_SERVER ? CONNECT_REFUSED : CONNECT_UNREACHABLE;
        /* Once conn is stored deinit may cut it: a password exchange that
           fails then has nothing to tell the player. */
        connectfailed(quiet || mpdstopping());
        return result;
    }

    takelock(connlock);
    connection.connstate = MPDCONN_CONNECTED;
    conmsgsafe(MSG_INFO, "successfully connected to mpd %s:%d", connection.host, connection.port);
    droplock(connlock);
    return CONNECT_DONE;
}

void mpddisconnect(bool announce)
{
    takelock(connlock);
    connection.reset();
    takelock(cmdlock);
    /* A connect queued behind this disconnect is the player's next wish:
       keep it, and keep connstate saying so in the same locked step.  When
       the thread is ending, nothing survives. */
    unsigned keep = processcommands ? mpdcmdbit(MPDCMD_CONNECT) : 0;
    if (mpdcmddiscard(keep) & mpdcmdbit(MPDCMD_CONNECT))
        connection.connstate = MPDCONN_CONNECTING;
    if (announce) conmsgsafe(MSG_INFO, "disconnected from mpd");
    droplock(cmdlock);
    droplock(connlock);
}

}
