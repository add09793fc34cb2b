#include "connect.h"

#include "commandqueue.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>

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

bool mpdconnect()
{
    if (connection.conn) return false;

    /* host, port and password are not rewritten while our connect is
       pending (connstate stays connecting), so they are read unlocked.  conn
       is stored under connlock: deinit looks at it from the game thread. */
    mpd_connection *conn = mpd_connection_new(connection.host, connection.port, MPD_TIMEOUT_MS);
    takelock(connlock);
    connection.conn = conn;
    droplock(connlock);
    if (!conn) {
        conmsgsafe(MSG_ERROR, "couldn't create mpd_connection resource");
        return false;
    }
    if (mpd_connection_get_error(connection.conn) != MPD_ERROR_SUCCESS) {
        connectfailed(false);
        return false;
    }
    /* Once conn is stored deinit may cut it: a password exchange that fails
       then has nothing to tell the player. */
    if (connection.password[0] && !mpd_run_password(connection.conn, connection.password)) {
        connectfailed(mpdstopping());
        return false;
    }

    takelock(connlock);
    connection.connstate = MPDCONN_CONNECTED;
    conmsgsafe(MSG_INFO, "successfully connected to mpd %s:%d", connection.host, connection.port);
    droplock(connlock);
    return true;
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
