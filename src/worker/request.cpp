#include "request.h"

#include "idlewait.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdanswered(mpd_connection *conn, bool sent)
{
    return sent && mpdidleanswered(conn) && mpd_response_finish(conn);
}

mpd_status *mpdrunstatus(mpd_connection *conn)
{
    if (!mpd_send_status(conn) || !mpdidleanswered(conn)) return 0;
    mpd_status *status = mpd_recv_status(conn);
    if (status && !mpd_response_finish(conn)) {
        mpd_status_free(status);
        return 0;
    }
    return status;
}

}
