#include "queueedit.h"

#include "keptlist.h"
#include "shell/console.h"
#include "shell/state.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

bool mpdplaylists(const char *)
{
    mpd_connection *conn = connection.conn;
    if (!mpd_send_list_playlists(conn) || !mpdidleanswered(conn)) return false;
    /* The names alone: the dates beside them cost a time conversion
       each, and nothing shows them. */
    mpdlistbegin(MPDLIST_PAGE, true);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, "playlist", pairs)) {
        mpdlistaddname(MPDLINE_PLAYLIST, pair->value);
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) {
        mpdlistdrop();
        return false;
    }
    /* Printed once the answer is complete, so that a broken one prints
       only the error; sorted, since the server's order is its folder's. */
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no saved playlists");
    mpdlistsort();
    mpdlistshow();
    return true;
}

/* The playlist that arg names: "#N", a line of the last numbered list,
   or the name as typed.  False when arg was a number refused. */
static bool playlistname(const char *arg, const mpdutf8arg &typed, const char *&name, const char *&shown)
{
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_PLAYLIST, line);
    name = pick == MPDPICK_FOUND ? line.name : typed.text;
    shown = pick == MPDPICK_FOUND ? line.shown : arg;
    return pick != MPDPICK_REFUSED;
}

bool mpdplaylistload(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg typed(arg);
    const char *name, *shown;
    if (!playlistname(arg, typed, name, shown)) return true;
    unsigned before, after;
    if (!mpdserverqueuelength(conn, before)) return false;
    if (!mpdanswered(conn, mpd_send_load(conn, name))) return mpdaddrefused(conn, before);
    if (!mpdserverqueuelength(conn, after)) return false;
    mpdreportadded(before, after);
    return true;
}

bool mpdplaylistrm(const char *arg)
{
    mpdutf8arg typed(arg);
    const char *name, *shown;
    if (!playlistname(arg, typed, name, shown)) return true;
    if (!mpdanswered(connection.conn, mpd_send_rm(connection.conn, name))) return false;
    conmsgsafe(MSG_INFO, "removed %s", shown);
    return true;
}

bool mpdplaylistsave(const char *arg)
{
    mpdutf8arg name(arg);
    if (!mpdanswered(connection.conn, mpd_send_save(connection.conn, name.text))) return false;
    conmsgsafe(MSG_INFO, "saved %s", arg);
    return true;
}

}
