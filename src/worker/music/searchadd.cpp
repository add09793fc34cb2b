#include "searchadd.h"

#include "addcount.h"
#include "queueedit.h"
#include "shell/values/readtagsearch.h"
#include "shell/vector.h"
#include "worker/dialect.h"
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

/* What the search found, added in their order, MPDEDIT_LISTSIZE a
   command list, each counted; with aftercurrent each behind the one
   before it.  A refusal (the queue's limit reached) names the command of
   its list it stopped at: the adds ahead of it went in. */
static bool addfiles(mpd_connection *conn, const vector<char *> &uris, bool aftercurrent)
{
    unsigned count = (unsigned)uris.length();
    for (unsigned done = 0; done < count;) {
        unsigned n = count - done < MPDEDIT_LISTSIZE ? count - done : MPDEDIT_LISTSIZE;
        bool sent = mpd_command_list_begin(conn, false);
        for (unsigned i = done; sent && i < done + n; i++)
            sent = aftercurrent ? mpd_send_add_whence(conn, uris[(int)i], i, MPD_POSITION_AFTER_CURRENT)
                                : mpd_send_add(conn, uris[(int)i]);
        if (!mpdanswered(conn, sent && mpd_command_list_end(conn))) {
            if (mpd_connection_get_error(conn) == MPD_ERROR_SERVER) {
                int at = mpd_connection_get_server_error_location(conn);
                if (at > 0 && (unsigned)at < n) mpdaddcounted((unsigned)at);
            }
            return false;
        }
        mpdaddcounted(n);
        done += n;
    }
    return true;
}

bool mpdsearchadd(mpd_connection *conn, const mpdsearchwhat &what, bool aftercurrent)
{
    /* findadd came with protocol 0.16, searchadd with 0.17; a server that
       refuses one as unknown is asked for the songs from then on. */
    bool &lacks = what.exact ? serverdialect.nofindadd : serverdialect.nosearchadd;
    if (!lacks) {
        if (!mpdaddbegin(conn) || !mpd_search_add_db_songs(conn, what.exact)) return false;
        if (!constrain(conn, what) ||
            (aftercurrent && !mpd_search_add_position(conn, 0, MPD_POSITION_AFTER_CURRENT))) {
            mpd_search_cancel(conn);
            return false;
        }
        if (mpdaddanswered(conn, mpd_search_commit(conn))) return true;
        if (!mpdrefusedunknown(conn)) return false;
        lacks = true;
    }
    vector<char *> uris;
    bool ok = searchfiles(conn, what, uris) && addfiles(conn, uris, aftercurrent);
    freeuris(uris);
    return ok;
}

bool mpdaddbytag(mpd_connection *conn, const tagsearch &search, bool aftercurrent)
{
    if (!search.exact && (search.tag == MPD_TAG_ARTIST || search.tag == MPD_TAG_ALBUM_ARTIST))
        return mpdaddartist(conn, search.tag, search.text, aftercurrent);
    mpdutf8arg text(search.text);
    mpdsearchwhat what = {search.tag == MPD_TAG_UNKNOWN ? SEARCH_FILE : SEARCH_TAG, search.tag,
                          search.exact, text.text};
    return mpdsearchadd(conn, what, aftercurrent);
}

}
