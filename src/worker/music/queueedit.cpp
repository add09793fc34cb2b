#include "queueedit.h"

#include "keptlist.h"
#include "searchadd.h"
#include "shell/console.h"
#include "present/encodeutf8.h"
#include "shell/locks.h"
#include "shell/values/readint.h"
#include "shell/values/readtagsearch.h"
#include "shell/state.h"
#include "worker/heldrefusal.h"
#include "worker/queue/recvlisting.h"
#include "worker/request.h"

#include <limits.h>
#include <mpd/client.h>
#include <string.h>

namespace melodeck {

typedef bool (*mpdqueueaction)(const char *arg);

/* By command code, MPDCMD_ADD to MPDCMD_MORE. */
static const mpdqueueaction queueactions[] = {
    mpdqueueadd, mpdqueuefind, mpdqueuedelreported, mpdqueueclearreported,
    mpdqueueshufflereported, mpdplaylists, mpdplaylistload, mpdplaylistsave,
    /* browsing the library, moving, removing a playlist, paging */
    mpdlibraryls, mpdlibraryartists, mpdlibraryalbums, mpdqueuemovereported, mpdplaylistrm, mpdlistmore,
};
static_assert(sizeof(queueactions) / sizeof(queueactions[0]) == MPDCMD_MORE - MPDCMD_ADD + 1,
              "one action per queue command");

bool mpdqueueedit(int code, const char *arg)
{
    return queueactions[code - MPDCMD_ADD](arg);
}

mpdutf8arg::mpdutf8arg(const char *arg)
{
    encodeutf8(text, sizeof text, arg);
}

void mpdcopyqfmt(fixedstr &format)
{
    takelock(connlock);
    fixedstrcopy(format, connection.qfmt);
    droplock(connlock);
}

mpd_pair *mpdrecvlistpair(mpd_connection *conn, const char *name, unsigned &pairs)
{
    if (pairs++ % 64 == 0) mpdpushack(conn);
    return name ? mpd_recv_pair_named(conn, name) : mpd_recv_pair(conn);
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

bool mpdaddrefused(mpd_connection *conn, unsigned before)
{
    unsigned after;
    if (mpdholdrefusal(conn) && mpdserverqueuelength(conn, after) && after > before) mpdreportadded(before, after);
    return false;
}

/* The server's searchadd on any tag, ignoring case, in one request; with
   aftercurrent right after the current song. */
static bool searchadd(mpd_connection *conn, const char *text, bool aftercurrent)
{
    if (!mpd_search_add_db_songs(conn, false)) return false;
    if (!mpd_search_add_any_tag_constraint(conn, MPD_OPERATOR_DEFAULT, text) ||
        (aftercurrent && !mpd_search_add_position(conn, 0, MPD_POSITION_AFTER_CURRENT))) {
        mpd_search_cancel(conn);
        return false;
    }
    return mpdanswered(conn, mpd_search_commit(conn));
}

bool mpdunknownpath(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER &&
           mpd_connection_get_server_error(conn) == MPD_SERVER_ERROR_NO_EXIST && mpd_connection_clear_error(conn);
}

bool mpdaddtext(mpd_connection *conn, const char *arg, bool aftercurrent)
{
    tagsearch search;
    if (readtagsearch(arg, search)) return mpdaddbytag(conn, search, aftercurrent);
    mpdutf8arg text(arg);
    /* A URL, a song or a folder of the library is added as it is; the
       server tells whether it knows the path, and only a text it does not
       know is searched for. */
    bool added = mpdanswered(conn, aftercurrent ? mpd_send_add_whence(conn, text.text, 0, MPD_POSITION_AFTER_CURRENT)
                                                : mpd_send_add(conn, text.text));
    if (added) return true;
    return !strstr(arg, "://") && mpdunknownpath(conn) && searchadd(conn, text.text, aftercurrent);
}

void mpdreportfound(unsigned before, unsigned after, const char *arg)
{
    if (after > before)
        mpdreportadded(before, after);
    else
        conmsgsafe(MSG_INFO, "no songs found for %s", arg);
}

bool mpdqueueadd(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_NAMED, line);
    if (pick == MPDPICK_REFUSED) return true;
    const mpdlistline *picked = pick == MPDPICK_FOUND ? &line : 0;
    unsigned before, after;
    if (!mpdserverqueuelength(conn, before)) return false;
    if (!mpdaddchosen(conn, arg, picked, false)) return mpdaddrefused(conn, before);
    if (!mpdserverqueuelength(conn, after)) return false;
    mpdreportfound(before, after, picked ? picked->shown : arg);
    return true;
}

/* The host thread let through digits only ("A", "A-B" or "FROM TO"); past
   the int range a position saturates, which the server refuses as past
   the end. */
static unsigned position(const char *text)
{
    return (unsigned)readint(text);
}

bool mpdqueuedel(const char *arg)
{
    const char *dash = strchr(arg, '-');
    if (!dash) return mpdanswered(connection.conn, mpd_send_delete(connection.conn, position(arg)));
    /* Both ends included.  An end saturated at the int range stands for
       "to the end of the queue" (libmpdclient's open end), since the
       server takes no number that large. */
    unsigned last = position(dash + 1);
    return mpdanswered(connection.conn, mpd_send_delete_range(connection.conn, position(arg),
                                                                last == (unsigned)INT_MAX ? UINT_MAX : last + 1));
}

bool mpdqueuemove(const char *arg)
{
    const char *to = strchr(arg, ' ');
    return to && mpdanswered(connection.conn, mpd_send_move(connection.conn, position(arg), position(to + 1)));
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
