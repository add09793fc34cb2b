#include "request.h"

#include "idlewait.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdfinish(mpd_connection *conn)
{
    /* mpd_recv_pair gives null at the end, at a refusal and at the first
       error, and nothing after an error. */
    while (mpd_pair *pair = mpd_recv_pair(conn)) mpd_return_pair(conn, pair);
    return mpdanswerended(conn);
}

bool mpdanswerended(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SUCCESS;
}

bool mpdanswered(mpd_connection *conn, bool sent)
{
    return sent && mpdidleanswered(conn) && mpdfinish(conn);
}

mpd_status *mpdrunstatus(mpd_connection *conn)
{
    if (!mpd_send_status(conn) || !mpdidleanswered(conn)) return 0;
    /* It reads the answer to its end, and gives null for a broken one. */
    return mpd_recv_status(conn);
}

}
