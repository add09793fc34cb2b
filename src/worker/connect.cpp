#include "connect.h"

#include "announcewait.h"
#include "commandqueue.h"
#include "dialect.h"
#include "idlewait.h"
#include "music/keptlist.h"
#include "queue/entrytags.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/state.h"
#include "shell/stringformatter.h"
#include "present/servertext.h"
#include "request.h"

#include <mpd/client.h>
#include <mpd/settings.h>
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
   started, the thread not ending, and no "disconnect" of the player's
   behind it (a connect typed after that one leaves connstate saying
   connecting again, but the disconnect came first).  Under connlock. */
static bool wanted(int from)
{
    takelock(cmdlock);
    bool stands = connection.connstate == from && processcommands && !mpdcmdpending(MPDCMD_DISCONNECT);
    droplock(cmdlock);
    return stands;
}

/* The server as libmpdclient reached it: the host without a password
   written in front of it ("password@host", as MPD_HOST has it, is never
   shown), and the port it used (its default, or MPD_PORT, for port 0);
   a socket path alone, since no port goes with it. */
static void servername(fixedstr &name, mpd_connection *conn, const mpdtarget &to)
{
    const mpd_settings *settings = conn ? mpd_connection_get_settings(conn) : 0;
    const char *host = settings ? mpd_settings_get_host(settings) : 0;
    unsigned port = settings ? mpd_settings_get_port(settings) : (unsigned)to.port;
    if (!host) {
        const char *at = strchr(to.host, '@');
        host = at && at != to.host ? at + 1 : to.host;
    }
    if (host[0] == '/' || host[0] == '@')
        stringformatter{name}("%s", host);
    else
        stringformatter{name}("%s:%u", host, port);
}

/* Only a server's reply is a refusal: of the password, which libmpdclient
   sends itself when the host carries one, or of the status to a client
   without the permission to read it.  Trying again cannot help it. */
static mpdconnectresult whyfailed(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER ? CONNECT_REFUSED : CONNECT_UNREACHABLE;
}

/* A failed connect: its line unless quiet (a retry) or no longer wanted,
   the object dropped; result, or CONNECT_DROPPED when no longer wanted.
   A retry refused says so all the same, and that the retries end: no
   later one can help it, and the player would wait for one for ever. */
static mpdconnectresult connectfailed(const mpdtarget &to, int from, bool quiet, mpdconnectresult result,
                                      const char *why = 0)
{
    mpd_connection *conn = connection.conn;
    const char *text = why;
    if (conn && mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS)
        text = mpd_connection_get_error_message(conn);
    takelock(connlock);
    bool stands = wanted(from);
    if (stands) connection.connstate = MPDCONN_DISCONNECTED;
    bool say = !quiet || result == CONNECT_REFUSED;
    if (stands && say && !conn && !why) conmsgsafe(MSG_ERROR, "couldn't create mpd_connection resource");
    if (stands && say && (conn || why)) {
        fixedstr name;
        servername(name, conn, to);
        fixedstr why;
        mpdservertext(why, text ? text : "unknown");
        conmsgsafe(MSG_ERROR, "connection to mpd %s failed (%s)", name, why);
    }
    if (stands && quiet && result == CONNECT_REFUSED) conmsgsafe(MSG_INFO, "reconnect stopped");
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

/* libmpdclient takes "PASSWORD@HOST" apart itself, and then sends the
   password with mpd_run_password, which ends on the library's assertion
   when the server answers it with a list_OK: taken apart here instead, by
   the library's own rule (mpd_settings_new, which reads MPD_HOST for no
   host), and the password sent as every request is.  False for a host
   that the library would take apart a second time, "A@B@HOST": no host
   has such a name. */
static bool splithost(mpdtarget &to, fixedstr &hostpassword)
{
    hostpassword[0] = '\0';
    mpd_settings *settings = mpd_settings_new(to.host[0] ? to.host : 0, (unsigned)to.port, MPD_TIMEOUT_MS, 0, 0);
    if (!settings) return true;
    const char *host = mpd_settings_get_host(settings);
    const char *password = mpd_settings_get_password(settings);
    if (host) fixedstrcopy(to.host, host);
    if (password) fixedstrcopy(hostpassword, password);
    mpd_settings_free(settings);
    return to.host[0] == '/' || to.host[0] == '@' || !strchr(to.host, '@');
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
    fixedstr hostpassword;
    if (!splithost(to, hostpassword)) return connectfailed(to, from, retry, CONNECT_REFUSED, "no such host");

    /* conn is stored under connlock: deinit looks at it from the game
       thread. */
    mpd_connection *conn = mpd_connection_new(to.host, to.port, MPD_TIMEOUT_MS);
    takelock(connlock);
    connection.conn = conn;
    connection.cut = false;
    /* A disconnect typed while the greeting was awaited found no socket to
       cut: it ends the connect before any request can wait on the server. */
    bool still = wanted(from);
    if (!still && conn) {
        mpd_connection_free(conn);
        connection.conn = 0;
    }
    droplock(connlock);
    if (!still) return CONNECT_DROPPED;
    if (!conn) return connectfailed(to, from, retry, CONNECT_UNREACHABLE);
    if (mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS)
        return connectfailed(to, from, retry, whyfailed(conn));
    sendatonce(conn);
    mpddialectbegin(conn);
    mpdannounceforget();
    mpdtagsbegin();
    const char *passwords[] = {hostpassword, to.password};
    for (const char *password : passwords)
        if (password[0] && !mpdanswered(conn, mpd_send_password(conn, password)))
            return connectfailed(to, from, retry, whyfailed(conn));
    /* A server that wants a password lets a client without one connect and
       then refuses it everything: connected is what can read the status. */
    mpd_status *status = mpdrunstatus(conn);
    if (!status) return connectfailed(to, from, retry, whyfailed(conn));
    mpd_status_free(status);

    takelock(connlock);
    if (!wanted(from)) {
        mpd_connection_free(conn);
        connection.conn = 0;
        droplock(connlock);
        return CONNECT_DROPPED;
    }
    connection.connstate = MPDCONN_CONNECTED;
    /* The queue reads 0 entries until the first refresh has listed it: say
       it is loading, so that no one takes it for empty. */
    connection.queuebusy = true;
    if (sameserver(to, lastserver)) connection.mutedvolume = lastmuted;
    lastserver = to;
    fixedstr name;
    servername(name, conn, to);
    conmsgsafe(MSG_INFO, "successfully connected to mpd %s", name);
    droplock(connlock);
    return CONNECT_DONE;
}

void mpddisconnect(bool announce)
{
    takelock(connlock);
    if (connection.conn) lastmuted = connection.mutedvolume;
    connection.reset();
    mpdidleforget();
    /* What "queue more" would show came from the server left behind. */
    mpdlistforget();
    takelock(cmdlock);
    /* A connect queued behind this disconnect is the player's next wish,
       unless a disconnect came after it: keep it, and keep connstate saying
       so in the same locked step.  When the thread is ending, nothing
       survives. */
    bool connectkept = false;
    if (processcommands)
        connectkept = mpdcmdkeeplastconnect();
    else
        mpdcmddiscard(0);
    if (connectkept) connection.connstate = MPDCONN_CONNECTING;
    if (announce) conmsgsafe(MSG_INFO, "disconnected from mpd");
    droplock(cmdlock);
    droplock(connlock);
}

}
