#include "queueedit.h"

#include "keptlist.h"
#include "shell/console.h"
#include "shell/state.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

bool mpdlibraryls(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_FOLDER, line);
    if (pick == MPDPICK_REFUSED) return true;
    mpdutf8arg path(arg);
    /* A folder as ls shows it, "PATH/", is the folder PATH; "/" alone the
       root. */
    for (size_t n = strlen(path.text); n > 0 && path.text[n - 1] == '/'; n--) path.text[n - 1] = '\0';
    /* What the messages below name: the folder as its line shows it,
       since the list it was picked from is replaced. */
    fixedstr shown;
    fixedstrcopy(shown, pick == MPDPICK_FOUND ? line.shown : arg);
    const char *folder = pick == MPDPICK_FOUND ? line.name : path.text;
    if (!mpd_send_list_meta(conn, folder[0] ? folder : 0)) return false;
    /* The bare lines: the songs' tags and dates are not shown, and their
       parsing would cost more than the rest of the answer. */
    mpdlistbegin(MPDLIST_PAGE, true);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, 0, pairs)) {
        /* a song by its path, as add takes it, as the folders are */
        if (strcmp(pair->name, "directory") == 0)
            mpdlistaddname(MPDLINE_FOLDER, pair->value);
        else if (strcmp(pair->name, "file") == 0)
            mpdlistaddname(MPDLINE_SONG, pair->value);
        /* saved playlists, which the root's listing names too, are no
           part of the library's folders */
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) {
        /* a refused path, like a failed request, leaves the list kept
           before, which "queue more" goes on with */
        mpdlistdrop();
        if (!mpdunknownpath(conn)) return false;
        conmsgsafe(MSG_INFO, "no such folder %s", shown);
        return true;
    }
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "nothing in %s", shown[0] ? shown : "/");
    mpdlistsort();
    mpdlistshow();
    return true;
}

}
