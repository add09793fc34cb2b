#include "addcount.h"

#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

mpdaddcount addcount = {MPDADD_UNKNOWN, 0};

void mpdaddforget()
{
    addcount.before = MPDADD_UNKNOWN;
    addcount.added = 0;
}

bool mpdaddbegin(mpd_connection *conn)
{
    return mpd_command_list_begin(conn, true) && mpd_send_status(conn);
}

/* One status of the list, to its list_OK: the queue's length. */
static bool recvlength(mpd_connection *conn, unsigned &length)
{
    mpd_status *status = mpd_recv_status(conn);
    if (!status) return false;
    length = mpd_status_get_queue_length(status);
    mpd_status_free(status);
    return true;
}

bool mpdaddanswered(mpd_connection *conn, bool sent)
{
    if (!sent || !mpd_send_status(conn) || !mpd_command_list_end(conn) || !mpdidleanswered(conn)) return false;
    unsigned before, after;
    if (!recvlength(conn, before) || !mpd_response_next(conn)) return false;
    addcount.before = before;
    /* the add's answer to its list_OK, the status behind it, the list's
       own end */
    if (!mpd_response_next(conn) || !recvlength(conn, after) || !mpd_response_next(conn) || !mpdfinish(conn))
        return false;
    if (after > before) addcount.added += after - before;
    return true;
}

void mpdaddcounted(unsigned n)
{
    addcount.added += n;
}

}
