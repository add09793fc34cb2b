/*
 * Keeps in mpdentryextras the extra tags the formats want and has the server send only those and
 * the fixed ones. mpdtagsbegin resets this state for a connection. mpdfollowformats then compares
 * it with the formats, and has mpdnarrowtags send the whole set anew when it differs and narrowed
 * already names the connection.
 */
#include "entrytags.h"

#include "present/formatsong.h"
#include "shell/locks.h"
#include "shell/queueentry.h"
#include "shell/state.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

unsigned mpdentryextras;
/* The connection mpdnarrowtags did its part on, if any. */
static mpd_connection *narrowed;

void mpdtagsbegin()
{
    mpdentryextras = 0;
    narrowed = 0;
}

bool mpdtagsnarrowed(mpd_connection *conn)
{
    return narrowed == conn;
}

static bool narrowedto(mpd_connection *conn, bool ok)
{
    narrowed = ok ? conn : 0;
    return ok;
}

bool mpdnarrowtags(mpd_connection *conn)
{
    mpd_tag_type types[MPDENTRY_TAGS + MPDENTRY_EXTRAS];
    unsigned n = 0;
    for (mpd_tag_type type : MPDENTRY_TAGTYPES) types[n++] = type;
    for (int i = 0; i < MPDENTRY_EXTRAS; i++)
        if (mpdentryextras & (1u << i)) types[n++] = MPDENTRY_EXTRATYPES[i];
    if (!mpd_command_list_begin(conn, true) || !mpd_send_clear_tag_types(conn) ||
        !mpd_send_enable_tag_types(conn, types, n) || !mpd_command_list_end(conn) || !mpdidleanswered(conn))
        return false;
    // The list asks for an OK after each command, so a first one means the clear took effect and
    // an error after it concerns the enable.
    bool cleared = mpd_response_next(conn);
    if (cleared && mpd_response_next(conn) && mpdfinish(conn)) return narrowedto(conn, true);
    if (mpd_connection_get_error(conn) != MPD_ERROR_SERVER || !mpd_connection_clear_error(conn)) return false;
    return narrowedto(conn, !cleared || mpdanswered(conn, mpd_send_all_tag_types(conn)) ||
                      (mpd_connection_get_error(conn) == MPD_ERROR_SERVER && mpd_connection_clear_error(conn)));
}

bool mpdfollowformats(mpd_connection *conn, bool &relist)
{
    takelock(connlock);
    unsigned wanted = mpdformatextras(connection.cpfmt) | mpdformatextras(connection.qfmt);
    droplock(connlock);
    // Worked out before mpdentryextras is overwritten: bits 01 to 10 give true, 11 to 01 false.
    relist = (wanted & ~mpdentryextras) != 0;
    if (wanted == mpdentryextras) return true;
    mpdentryextras = wanted;
    return narrowed != conn || mpdnarrowtags(conn);
}

}
