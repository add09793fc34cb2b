#include "seekcurrent.h"

#include "dialect.h"
#include "request.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdseekcurrent(mpd_connection *conn, const mpd_status *status, double target)
{
    if (!serverdialect.noseekcur) {
        if (mpdanswered(conn, mpd_send_seek_current(conn, (float)target, false))) return true;
        if (!mpdrefusedunknown(conn)) return false;
        serverdialect.noseekcur = true;
    }
    /* The song that plays has a position; should a server report none,
       there is nothing to seek in. */
    int pos = mpd_status_get_song_pos(status);
    if (pos < 0) return true;
    return mpdanswered(conn, mpd_send_seek_pos(conn, (unsigned)pos, (unsigned)target));
}

}
