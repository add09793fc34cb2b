#include "queuereload.h"

#include "commandqueue.h"
#include "entrydraft.h"
#include "recvlisting.h"

#include <mpd/client.h>

namespace melodeck {

enum { QUEUE_RESERVE_MAX = 1 << 16 };

mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    loaded.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    mpdentrydraft *draft = new mpdentrydraft;
    mpdreloadresult result = RELOAD_DONE;
    for (unsigned start = 0; start < length && result == RELOAD_DONE; start += QUEUE_BATCH) {
        if (mpdstopping()) {
            result = RELOAD_STOPPED;
            break;
        }
        unsigned want = length - start < QUEUE_BATCH ? length - start : QUEUE_BATCH;
        if (!mpd_send_list_queue_range_meta(conn, start, start + want)) {
            result = RELOAD_FAILED;
            break;
        }
        unsigned got;
        mpdlistingresult listing = mpdrecvlisting(conn, want, *draft, loaded, got);
        /* Another client shortened the queue since the status: a listing
           that starts past the new end is refused as a bad argument, one
           that runs past it brings fewer songs.  Neither is a fault. */
        if (listing == LISTING_STOPPED)
            result = RELOAD_STOPPED;
        else if (listing == LISTING_FAILED)
            result = mpdlistinggone(conn) ? RELOAD_SHORT : RELOAD_FAILED;
        else if (got < want)
            result = RELOAD_SHORT;
    }
    delete draft;
    return result;
}

}
