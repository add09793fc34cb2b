#include "queueedit.h"

#include "addcount.h"
#include "keptlist.h"
#include "searchadd.h"
#include "shell/console.h"
#include "present/encodeutf8.h"
#include "shell/locks.h"
#include "shell/values/readint.h"
#include "shell/values/readtagsearch.h"
#include "shell/state.h"
#include "worker/dialect.h"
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

/* By command code, MPDCMD_PLAYLIST to MPDCMD_RENAME. */
static const mpdqueueaction playlistactions[] = {mpdplaylistshow, mpdplaylistaddto, mpdplaylistrename};
static_assert(sizeof(playlistactions) / sizeof(playlistactions[0]) == MPDCMD_RENAME - MPDCMD_PLAYLIST + 1,
              "one action per playlist command");

bool mpdplaylistedit(int code, const char *arg)
{
    return playlistactions[code - MPDCMD_PLAYLIST](arg);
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

void mpdreportcount(unsigned added)
{
    conmsgsafe(MSG_INFO, "added %u song%s", added, added == 1 ? "" : "s");
}

void mpdreportadded(unsigned before, unsigned after)
{
    /* Another client may have shortened the queue meanwhile. */
    mpdreportcount(after > before ? after - before : 0);
}

bool mpdaddrefused(mpd_connection *conn, unsigned before)
{
    unsigned after;
    if (mpdholdrefusal(conn) && mpdserverqueuelength(conn, after) && after > before) mpdreportadded(before, after);
    return false;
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
    bool added = mpdaddanswered(conn, mpdaddbegin(conn) &&
                                          (aftercurrent ? mpd_send_add_whence(conn, text.text, 0, MPD_POSITION_AFTER_CURRENT)
                                                        : mpd_send_add(conn, text.text)));
    if (added) return true;
    if (strstr(arg, "://") || !mpdunknownpath(conn)) return false;
    mpdsearchwhat any = {SEARCH_ANYTAG, MPD_TAG_UNKNOWN, false, text.text};
    return mpdsearchadd(conn, any, aftercurrent);
}

bool mpdaddfailed(mpd_connection *conn)
{
    if (addcount.added == 0)
        return addcount.before != MPDADD_UNKNOWN ? mpdaddrefused(conn, addcount.before) : false;
    if (mpdholdrefusal(conn)) mpdreportcount(addcount.added);
    return false;
}

void mpdreportfound(const char *arg)
{
    if (addcount.added)
        mpdreportcount(addcount.added);
    else
        conmsgsafe(MSG_INFO, "no songs found for %s", arg);
}

bool mpdqueueadd(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_NAMED, line);
    if (pick == MPDPICK_REFUSED) return true;
    if (pick == MPDPICK_NONE && mpdlistfindshown(arg, line)) pick = MPDPICK_FOUND;
    const mpdlistline *picked = pick == MPDPICK_FOUND ? &line : 0;
    mpdaddforget();
    if (!mpdaddchosen(conn, arg, picked, false)) return mpdaddfailed(conn);
    mpdreportfound(picked ? picked->shown : arg);
    return true;
}

/* The host thread let through digits only ("A", "A-B" or "FROM TO"); past
   the int range a position saturates, which the server refuses as past
   the end. */
static unsigned position(const char *text)
{
    return (unsigned)readint(text);
}

/* The entries first to last, both included, one delete each in command
   lists, the highest position first so that each leaves the positions of
   those still to go (as mpc deletes a run). */
static bool deleteeach(mpd_connection *conn, unsigned first, unsigned last)
{
    for (unsigned end = last + 1; end > first;) {
        unsigned begin = end - first > MPDEDIT_LISTSIZE ? end - MPDEDIT_LISTSIZE : first;
        bool sent = mpd_command_list_begin(conn, false);
        for (unsigned pos = end; sent && pos > begin; pos--) sent = mpd_send_delete(conn, pos - 1);
        if (!mpdanswered(conn, sent && mpd_command_list_end(conn))) return false;
        end = begin;
    }
    return true;
}

/* A run deleted entry by entry, for a server that reads no range (BPD):
   cut at the queue's end as a range is; one that begins right at the end
   deletes nothing, as a range there does, and one past it is refused by
   the server itself, with its own words.  fit: the run began within the
   queue. */
static bool deletesingly(mpd_connection *conn, unsigned first, unsigned last, bool &fit)
{
    unsigned length;
    if (!mpdserverqueuelength(conn, length)) return false;
    fit = first < length;
    if (first == length) return true;
    if (fit && last >= length) last = length - 1;
    return deleteeach(conn, first, fit ? last : first);
}

bool mpdqueuedel(const char *arg)
{
    mpd_connection *conn = connection.conn;
    const char *dash = strchr(arg, '-');
    if (!dash) return mpdanswered(conn, mpd_send_delete(conn, position(arg)));
    /* Both ends included.  An end saturated at the int range stands for
       "to the end of the queue" (libmpdclient's open end), since the
       server takes no number that large. */
    unsigned first = position(arg), last = position(dash + 1);
    bool fit;
    if (serverdialect.norangedelete) return deletesingly(conn, first, last, fit);
    if (mpdanswered(conn, mpd_send_delete_range(conn, first, last == (unsigned)INT_MAX ? UINT_MAX : last + 1)))
        return true;
    /* mpd refuses a run past the end so too: only a run within the queue
       that the single deletes take says that the server reads no range. */
    if (!mpdrefusedargument(conn) || !deletesingly(conn, first, last, fit)) return false;
    if (fit) serverdialect.norangedelete = true;
    return true;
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
