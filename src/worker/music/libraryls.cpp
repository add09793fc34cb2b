#include "queueedit.h"

#include "keptlist.h"
#include "shell/console.h"
#include "shell/state.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

enum { LS_FOLDER = 0, LS_SONG = 1 };

bool mpdlibraryls(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg path(arg);
    /* A folder as ls shows it, "PATH/", is the folder PATH; "/" alone the
       root. */
    for (size_t n = strlen(path.text); n > 0 && path.text[n - 1] == '/'; n--) path.text[n - 1] = '\0';
    if (!mpd_send_list_meta(conn, path.text[0] ? path.text : 0)) return false;
    /* The bare lines: the songs' tags and dates are not shown, and their
       parsing would cost more than the rest of the answer. */
    mpdlistbegin(MPDLIST_PAGE);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, 0, pairs)) {
        if (strcmp(pair->name, "directory") == 0) {
            fixedstr folder;
            fixedstrcopy(folder, pair->value);
            /* "PATH/", whole, so that it can be typed to ls or add it */
            size_t n = strlen(folder);
            if (n < FIXEDSTR_SIZE - 1) {
                folder[n] = '/';
                folder[n + 1] = '\0';
            }
            mpdlistaddutf8(folder, LS_FOLDER);
        } else if (strcmp(pair->name, "file") == 0) {
            const char *slash = strrchr(pair->value, '/');
            mpdlistaddutf8(slash ? slash + 1 : pair->value, LS_SONG);
        }
        /* saved playlists, which the root's listing names too, are no
           part of the library's folders */
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) {
        /* a refused path, like a failed request, leaves the list kept
           before, which "queue more" goes on with */
        mpdlistdrop();
        if (!mpdunknownpath(conn)) return false;
        conmsgsafe(MSG_INFO, "no such folder %s", arg);
        return true;
    }
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "nothing in %s", arg[0] ? arg : "/");
    mpdlistsort();
    mpdlistshow();
    return true;
}

}
