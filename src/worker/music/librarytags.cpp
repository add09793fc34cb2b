#include "queueedit.h"

#include "keptlist.h"
#include "shell/console.h"
#include "shell/state.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

/* The distinct values of tag in the library ("list TAG"), of the songs
   whose artist is artist when it is not null, into a new numbered list of
   kind, sorted and not yet shown.  False when the request failed. */
static bool listtag(mpd_connection *conn, mpd_tag_type tag, mpdlinekind kind, const char *artist)
{
    if (!mpd_search_db_tags(conn, tag)) return false;
    if (artist && !mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, MPD_TAG_ARTIST, artist)) {
        mpd_search_cancel(conn);
        return false;
    }
    if (!mpd_search_commit(conn)) return false;
    mpdlistbegin(MPDLIST_PAGE, true);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, mpd_tag_name(tag), pairs)) {
        /* the songs without the tag are one empty value */
        if (pair->value[0]) mpdlistaddname(kind, pair->value, artist);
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
    if (!listtag(connection.conn, MPD_TAG_ARTIST, MPDLINE_ARTIST, 0)) return false;
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no artists found");
    mpdlistshow();
    return true;
}

bool mpdlibraryalbums(const char *arg)
{
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_ARTIST, line);
    if (pick == MPDPICK_REFUSED) return true;
    mpdutf8arg typed(arg);
    /* An artist picked by number is the artist tag as the server wrote
       it; the messages name it as its line showed it, the list it was
       picked from being replaced. */
    fixedstr shown;
    fixedstrcopy(shown, pick == MPDPICK_FOUND ? line.shown : arg);
    const char *artist = pick == MPDPICK_FOUND ? line.name : arg[0] ? typed.text : 0;
    if (!listtag(connection.conn, MPD_TAG_ALBUM, MPDLINE_ALBUM, artist)) return false;
    if (mpdlistlength() == 0) {
        if (artist)
            conmsgsafe(MSG_INFO, "no albums found for %s", shown);
        else
            conmsgsafe(MSG_INFO, "no albums found");
    }
    mpdlistshow();
    return true;
}

}
