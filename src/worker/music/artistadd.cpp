#include "searchadd.h"

#include "addcount.h"
#include "artistnames.h"
#include "queueedit.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

/* One name's songs, "findadd TAG NAME", counted as every add is. */
static bool findadd(mpd_connection *conn, const mpdartistname &name, bool aftercurrent)
{
    if (!mpdaddbegin(conn) || !mpd_search_add_db_songs(conn, true)) return false;
    if (!mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, name.tag, name.name) ||
        (aftercurrent && !mpd_search_add_position(conn, 0, MPD_POSITION_AFTER_CURRENT))) {
        mpd_search_cancel(conn);
        return false;
    }
    return mpdaddanswered(conn, mpd_search_commit(conn));
}

bool mpdaddartist(mpd_connection *conn, mpd_tag_type tag, const char *typed, bool aftercurrent)
{
    /* Before protocol 0.16 the server adds nothing it finds itself, and
       that search is its own. */
    mpdutf8arg text(typed);
    mpdsearchwhat what = {SEARCH_TAG, tag, false, text.text};
    if (mpd_connection_cmp_server_version(conn, 0, 16, 0) < 0) return mpdsearchadd(conn, what, aftercurrent);
    mpdartistmatch match(0, typed, true);
    vector<mpdartistname> names;
    bool ok = mpdfindartistnames(conn, match, &tag, 1, names);
    if (ok && names.length() >= MPDARTIST_NAMESMAX) {
        /* More names than are kept (a text found in hundreds of them): the
           server's search, which knows no marks but misses none. */
        mpdfreeartistnames(names);
        return mpdsearchadd(conn, what, aftercurrent);
    }
    /* Each placed right after the current song goes before the ones
       placed there already: the last name first keeps their order. */
    for (int i = 0; ok && i < names.length(); i++)
        ok = findadd(conn, names[aftercurrent ? names.length() - 1 - i : i], aftercurrent);
    mpdfreeartistnames(names);
    return ok;
}

}
