#include "connect.h"

#include "commandqueue.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

/* The failure line of a connect; under connlock, then drops the object. */
static void connectfailed()
{
    const char *text = 0;
    if (mpd_connection_get_error(connection.conn) != MPD_ERROR_SUCCESS)
        text = mpd_connection_get_error_message(connection.conn);
    takelock(connlock);
    connection.connstate = MPDCONN_DISCONNECTED;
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
       pending (connstate stays connecting), so they are read unlocked. */
    connection.conn = mpd_connection_new(connection.host, connection.port, MPD_TIMEOUT_MS);
    if (!connection.conn) {
        conmsgsafe(MSG_ERROR, "couldn't create mpd_connection resource");
        return false;
    }
    if (mpd_connection_get_error(connection.conn) != MPD_ERROR_SUCCESS) {
        connectfailed();
        return false;
    }
    if (connection.password[0] && !mpd_run_password(connection.conn, connection.password)) {
        connectfailed();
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
