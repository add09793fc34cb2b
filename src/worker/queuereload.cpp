#include "queuereload.h"

#include "commandqueue.h"
#include "entrydraft.h"
#include "recvlisting.h"

#include <mpd/client.h>

namespace melodeck {

mpdreloadresult mpdreloadoutcome(mpd_connection *conn, mpdlistingresult listing, unsigned got, unsigned want)
{
    if (listing == LISTING_STOPPED) return RELOAD_STOPPED;
    if (listing == LISTING_FAILED) {
        if (mpdlistinggone(conn)) return RELOAD_SHORT;
        return mpdlistingrefused(conn) ? RELOAD_REFUSED : RELOAD_FAILED;
    }
    return got < want ? RELOAD_SHORT : RELOAD_DONE;
}

mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    if (length >= QUEUE_LENGTH_BROKEN) return RELOAD_FAILED;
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
        result = mpdreloadoutcome(conn, listing, got, want);
    }
    delete draft;
    return result;
}

mpdreloadresult mpdqueuereloadwhole(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    if (length >= QUEUE_LENGTH_BROKEN) return RELOAD_FAILED;
    loaded.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    if (mpdstopping()) return RELOAD_STOPPED;
    if (!mpd_send_list_queue_meta(conn)) return RELOAD_FAILED;
    mpdentrydraft *draft = new mpdentrydraft;
    unsigned got;
    mpdlistingresult listing = mpdrecvlisting(conn, length, *draft, loaded, got);
    delete draft;
    /* No other way is left: a refusal stays, for the error line. */
    if (listing == LISTING_FAILED && !mpdlistinggone(conn)) return RELOAD_FAILED;
    return mpdreloadoutcome(conn, listing, got, length);
}

}
