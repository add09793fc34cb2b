#include "connect.h"

#include "commandqueue.h"
#include "idlewait.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>

namespace melodeck {

/* Where a connect goes: the settings as they were when it started, for
   the game thread may replace them while it runs. */
struct mpdtarget {
    fixedstr host;
    int port;
    fixedstr password;
};

/* The server of the open connection, and the volume "mute" stored for
   unmuting when that connection closed: it outlives a reconnect to the
   same server, a retry's above all.  Processing thread only. */
static mpdtarget lastserver;
static int lastmuted;

static bool sameserver(const mpdtarget &a, const mpdtarget &b)
{
    return a.port == b.port && strcmp(a.host, b.host) == 0;
}

/* Whether the connect still stands: connstate as it was when the connect
   started, and the thread not ending.  Under connlock. */
static bool wanted(int from)
{
    return connection.connstate == from && !mpdstopping();
}

/* The host as libmpdclient reads it: a password written in front of it
   ("password@host", as MPD_HOST has it) is never shown. */
static const char *shownhost(mpd_connection *conn, const mpdtarget &to)
{
    const mpd_settings *settings = mpd_connection_get_settings(conn);
    const char *host = settings ? mpd_settings_get_host(settings) : 0;
    if (host) return host;
    const char *at = strchr(to.host, '@');
    return at && at != to.host ? at + 1 : to.host;
}

/* Only a server's reply is a refusal: of the password, which libmpdclient
   sends itself when the host carries one.  Trying again cannot help it. */
static mpdconnectresult whyfailed(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER ? CONNECT_REFUSED : CONNECT_UNREACHABLE;
}

/* A failed connect: its line unless quiet or no longer wanted, the object
   dropped; result, or CONNECT_DROPPED when no longer wanted. */
static mpdconnectresult connectfailed(const mpdtarget &to, int from, bool quiet, mpdconnectresult result)
{
    mpd_connection *conn = connection.conn;
    const char *text = 0;
    if (conn && mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS)
        text = mpd_connection_get_error_message(conn);
    takelock(connlock);
    bool stands = wanted(from);
    if (stands) connection.connstate = MPDCONN_DISCONNECTED;
    if (stands && !quiet && !conn) conmsgsafe(MSG_ERROR, "couldn't create mpd_connection resource");
    if (stands && !quiet && conn)
        conmsgsafe(MSG_ERROR, "connection to mpd %s:%d failed (%s)", shownhost(conn, to), to.port,
                   text ? text : "unknown");
    if (conn) mpd_connection_free(conn);
    connection.conn = 0;
    droplock(connlock);
    return stands ? result : CONNECT_DROPPED;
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

mpdconnectresult mpdconnect(bool retry)
{
    if (connection.conn) return CONNECT_OPEN;

    int from = retry ? MPDCONN_DISCONNECTED : MPDCONN_CONNECTING;
    mpdtarget to;
    takelock(connlock);
    bool stands = wanted(from);
    memcpy(to.host, connection.host, FIXEDSTR_SIZE);
    to.port = connection.port;
    memcpy(to.password, connection.password, FIXEDSTR_SIZE);
    droplock(connlock);
    if (!stands) return CONNECT_DROPPED;

    /* conn is stored under connlock: deinit looks at it from the game
       thread. */
    mpd_connection *conn = mpd_connection_new(to.host, to.port, MPD_TIMEOUT_MS);
    takelock(connlock);
    connection.conn = conn;
    droplock(connlock);
    if (!conn) return connectfailed(to, from, retry, CONNECT_UNREACHABLE);
    if (mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS)
        return connectfailed(to, from, retry, whyfailed(conn));
    sendatonce(conn);
    if (to.password[0] && !mpd_run_password(conn, to.password))
        return connectfailed(to, from, retry, whyfailed(conn));

    takelock(connlock);
    if (!wanted(from)) {
        mpd_connection_free(conn);
        connection.conn = 0;
        droplock(connlock);
        return CONNECT_DROPPED;
    }
    connection.connstate = MPDCONN_CONNECTED;
    if (sameserver(to, lastserver)) connection.mutedvolume = lastmuted;
    lastserver = to;
    conmsgsafe(MSG_INFO, "successfully connected to mpd %s:%d", shownhost(conn, to), to.port);
    droplock(connlock);
    return CONNECT_DONE;
}

void mpddisconnect(bool announce)
{
    takelock(connlock);
    if (connection.conn) lastmuted = connection.mutedvolume;
    connection.reset();
    mpdidleforget();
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
