#include "queueedit.h"

#include "shell/console.h"
#include "shell/encodeutf8.h"
#include "shell/readint.h"
#include "shell/state.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

typedef bool (*mpdqueueaction)(const char *arg);

/* By command code, MPDCMD_ADD to MPDCMD_SAVE. */
static const mpdqueueaction queueactions[] = {
    mpdqueueadd,     mpdqueuefind, mpdqueuedel,     mpdqueueclearall,
    mpdqueueshuffle, mpdplaylists, mpdplaylistload, mpdplaylistsave,
};
static_assert(sizeof(queueactions) / sizeof(queueactions[0]) == MPDCMD_SAVE - MPDCMD_ADD + 1,
              "one action per queue command");

bool mpdqueueedit(int code, const char *arg)
{
    return queueactions[code - MPDCMD_ADD](arg);
}

mpdutf8arg::mpdutf8arg(const char *arg)
{
    encodeutf8(text, sizeof text, arg);
}

bool mpdserverqueuelength(mpd_connection *conn, unsigned &length)
{
    mpd_status *status = mpdrunstatus(conn);
    if (!status) return false;
    length = mpd_status_get_queue_length(status);
    mpd_status_free(status);
    return true;
}

void mpdreportadded(unsigned before, unsigned after)
{
    /* Another client may have shortened the queue meanwhile. */
    unsigned n = after > before ? after - before : 0;
    conmsgsafe(MSG_INFO, "added %u song%s", n, n == 1 ? "" : "s");
}

/* The server's searchadd on any tag, ignoring case, in one request. */
static bool searchadd(mpd_connection *conn, const char *text)
{
    if (!mpd_search_add_db_songs(conn, false)) return false;
    if (!mpd_search_add_any_tag_constraint(conn, MPD_OPERATOR_DEFAULT, text)) {
        mpd_search_cancel(conn);
        return false;
    }
    return mpdanswered(conn, mpd_search_commit(conn));
}

/* A text that is no path of the library was refused as such, and the
   refusal cleared. */
static bool unknownpath(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER &&
           mpd_connection_get_server_error(conn) == MPD_SERVER_ERROR_NO_EXIST && mpd_connection_clear_error(conn);
}

bool mpdqueueadd(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg text(arg);
    unsigned before, after;
    if (!mpdserverqueuelength(conn, before)) return false;
    /* A URL, a song or a folder of the library is added as it is; the
       server tells whether it knows the path, and only a text it does not
       know is searched for. */
    if (!mpdanswered(conn, mpd_send_add(conn, text.text))) {
        if (strstr(arg, "://") || !unknownpath(conn) || !searchadd(conn, text.text)) return false;
    }
    if (!mpdserverqueuelength(conn, after)) return false;
    if (after > before)
        mpdreportadded(before, after);
    else
        conmsgsafe(MSG_INFO, "no songs found for %s", arg);
    return true;
}

bool mpdqueuedel(const char *arg)
{
    /* The host thread let through digits only; past the int range the
       position saturates, which the server refuses as past the end. */
    return mpdanswered(connection.conn, mpd_send_delete(connection.conn, (unsigned)readint(arg)));
}

bool mpdqueueclearall(const char *)
{
    return mpdanswered(connection.conn, mpd_send_clear(connection.conn));
}

bool mpdqueueshuffle(const char *)
{
    return mpdanswered(connection.conn, mpd_send_shuffle(connection.conn));
}

}
