/*
 * Judges the server twice: by its announced version when a connection opens, and by the ACK code
 * when it refuses a request.
 */
#include "dialect.h"

#include <mpd/client.h>

namespace melodeck {

mpddialect serverdialect;

static bool older(mpd_connection *conn, unsigned major, unsigned minor)
{
    return mpd_connection_cmp_server_version(conn, major, minor, 0) < 0;
}

void mpddialectbegin(mpd_connection *conn)
{
    // The fresh value also turns off the flags that no version decides, such as norangedelete and
    // setzero, which would otherwise outlive their connection.
    serverdialect = mpddialect();
    serverdialect.nofindadd = older(conn, 0, 16);
    serverdialect.nosearchadd = older(conn, 0, 17);
    serverdialect.noseekcur = older(conn, 0, 17);
    serverdialect.notoggleoutput = older(conn, 0, 18);
    serverdialect.pollonly = older(conn, 0, 17);
}

static bool refusedwith(mpd_connection *conn, mpd_server_error code)
{
    // The clear runs only once both tests hold, so another failure keeps its error.
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER && mpd_connection_get_server_error(conn) == code &&
           mpd_connection_clear_error(conn);
}

bool mpdrefusedunknown(mpd_connection *conn)
{
    return refusedwith(conn, MPD_SERVER_ERROR_UNKNOWN_CMD);
}

bool mpdrefusedargument(mpd_connection *conn)
{
    return refusedwith(conn, MPD_SERVER_ERROR_ARG);
}

}
