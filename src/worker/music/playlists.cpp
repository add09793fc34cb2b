#include "queueedit.h"

#include "shell/console.h"
#include "shell/decodeutf8.h"
#include "shell/state.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

enum { PLAYLISTS_SHOWN = 20 };

bool mpdplaylists(const char *)
{
    mpd_connection *conn = connection.conn;
    if (!mpd_send_list_playlists(conn) || !mpdidleanswered(conn)) return false;
    /* The names alone: the dates beside them cost a time conversion
       each, and nothing shows them. */
    fixedstr names[PLAYLISTS_SHOWN];
    int shown = 0;
    unsigned more = 0;
    while (mpd_pair *pair = mpd_recv_pair_named(conn, "playlist")) {
        if (shown < PLAYLISTS_SHOWN) {
            size_t n = strlen(pair->value);
            size_t written = decodeutf8((unsigned char *)names[shown], FIXEDSTR_SIZE - 1,
                                        (const unsigned char *)pair->value, n, 0);
            names[shown++][written] = '\0';
        } else {
            more++;
        }
        mpd_return_pair(conn, pair);
    }
    if (!mpd_response_finish(conn)) return false;
    /* Printed once the answer is complete, so that a broken one prints
       only the error. */
    if (shown == 0) conmsgsafe(MSG_INFO, "no saved playlists");
    for (int i = 0; i < shown; i++) conmsgsafe(MSG_INFO, "%s", names[i]);
    if (more) conmsgsafe(MSG_INFO, "and %u more", more);
    return true;
}

bool mpdplaylistload(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg name(arg);
    unsigned before, after;
    if (!mpdserverqueuelength(conn, before) || !mpdanswered(conn, mpd_send_load(conn, name.text)) ||
        !mpdserverqueuelength(conn, after))
        return false;
    mpdreportadded(before, after);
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
