#include "queueedit.h"

#include "keptlist.h"
#include "shell/console.h"
#include "shell/state.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

/* The distinct values of tag in the library ("list TAG"), of the songs
   whose artist is artist when it is not null, into a new list, sorted and
   not yet shown.  False when the request failed. */
static bool listtag(mpd_connection *conn, mpd_tag_type tag, const char *artist)
{
    if (!mpd_search_db_tags(conn, tag)) return false;
    if (artist && !mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, MPD_TAG_ARTIST, artist)) {
        mpd_search_cancel(conn);
        return false;
    }
    if (!mpd_search_commit(conn)) return false;
    mpdlistbegin(MPDLIST_PAGE);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, mpd_tag_name(tag), pairs)) {
        /* the songs without the tag are one empty value */
        if (pair->value[0]) mpdlistaddutf8(pair->value);
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) {
        mpdlistdrop();
        return false;
    }
    mpdlistsort();
    return true;
}

bool mpdlibraryartists(const char *)
{
    if (!listtag(connection.conn, MPD_TAG_ARTIST, 0)) return false;
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no artists found");
    mpdlistshow();
    return true;
}

bool mpdlibraryalbums(const char *arg)
{
    mpdutf8arg artist(arg);
    if (!listtag(connection.conn, MPD_TAG_ALBUM, arg[0] ? artist.text : 0)) return false;
    if (mpdlistlength() == 0) {
        if (arg[0])
            conmsgsafe(MSG_INFO, "no albums found for %s", arg);
        else
            conmsgsafe(MSG_INFO, "no albums found");
    }
    mpdlistshow();
    return true;
}

}
