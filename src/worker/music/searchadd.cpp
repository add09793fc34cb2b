#include "searchadd.h"

#include "queueedit.h"
#include "shell/values/readtagsearch.h"
#include "shell/vector.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

/* Songs an older server's search may hand over for one add: past what any
   server's queue takes by default (16384), so that a search of the whole
   library cannot grow the game's memory without end. */
enum { SEARCHADD_FOUNDMAX = 1 << 16 };

static bool constrain(mpd_connection *conn, const mpdsearchwhat &what)
{
    switch (what.kind) {
    case SEARCH_ANYTAG:
        return mpd_search_add_any_tag_constraint(conn, MPD_OPERATOR_DEFAULT, what.text);
    case SEARCH_FILE:
        return mpd_search_add_uri_constraint(conn, MPD_OPERATOR_DEFAULT, what.text);
    default:
        return mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, what.tag, what.text);
    }
}

static void freeuris(vector<char *> &uris)
{
    while (!uris.empty()) delete[] uris.pop();
}

/* The files of what the search finds, in the server's order; false when
   the request failed. */
static bool searchfiles(mpd_connection *conn, const mpdsearchwhat &what, vector<char *> &uris)
{
    if (!mpd_search_db_songs(conn, what.exact)) return false;
    if (!constrain(conn, what)) {
        mpd_search_cancel(conn);
        return false;
    }
    if (!mpd_search_commit(conn) || !mpdidleanswered(conn)) return false;
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, "file", pairs)) {
        if (uris.length() < SEARCHADD_FOUNDMAX) {
            size_t n = strlen(pair->value);
            char *uri = new char[n + 1];
            memcpy(uri, pair->value, n + 1);
            uris.add(uri);
        }
        mpd_return_pair(conn, pair);
    }
    return mpdanswerended(conn);
}

/* What an older server found, added with one command list: all of it, or
   up to what the queue's limit lets in, as its searchadd would. */
static bool addfiles(mpd_connection *conn, const vector<char *> &uris)
{
    if (uris.empty()) return true;
    if (!mpd_command_list_begin(conn, false)) return false;
    for (int i = 0; i < uris.length(); i++)
        if (!mpd_send_add(conn, uris[i])) return false;
    return mpdanswered(conn, mpd_command_list_end(conn));
}

bool mpdsearchadd(mpd_connection *conn, const mpdsearchwhat &what, bool aftercurrent)
{
    bool addsfound = mpd_connection_cmp_server_version(conn, 0, what.exact ? 16 : 17, 0) >= 0;
    if (!addsfound) {
        vector<char *> uris;
        bool ok = searchfiles(conn, what, uris) && addfiles(conn, uris);
        freeuris(uris);
        return ok;
    }
    if (!mpd_search_add_db_songs(conn, what.exact)) return false;
    if (!constrain(conn, what) ||
        (aftercurrent && !mpd_search_add_position(conn, 0, MPD_POSITION_AFTER_CURRENT))) {
        mpd_search_cancel(conn);
        return false;
    }
    return mpdanswered(conn, mpd_search_commit(conn));
}

bool mpdaddbytag(mpd_connection *conn, const tagsearch &search, bool aftercurrent)
{
    mpdutf8arg text(search.text);
    mpdsearchwhat what = {search.tag == MPD_TAG_UNKNOWN ? SEARCH_FILE : SEARCH_TAG, search.tag,
                          search.exact, text.text};
    return mpdsearchadd(conn, what, aftercurrent);
}

}
