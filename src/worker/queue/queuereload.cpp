#include "queuereload.h"

#include "worker/asyncio.h"
#include "worker/commandqueue.h"
#include "worker/heldrefusal.h"
#include "entrydraft.h"
#include "entrytags.h"
#include "rawlines.h"
#include "recvlisting.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <stdio.h>

namespace melodeck {

mpdreloadresult mpdrawreloadoutcome(const mpdrawlines &r, mpdlistingresult listing, unsigned got, unsigned want)
{
    if (listing == LISTING_STOPPED) return RELOAD_STOPPED;
    if (listing == LISTING_FAILED) {
        if (!r.refused) return mpdstopping() ? RELOAD_STOPPED : RELOAD_FAILED;
        mpdforgetrefusal();
        return r.code == MPD_SERVER_ERROR_ARG || r.code == MPD_SERVER_ERROR_NO_EXIST ? RELOAD_SHORT : RELOAD_REFUSED;
    }
    return got < want ? RELOAD_SHORT : RELOAD_DONE;
}

mpdreloadresult mpdreloadoutcome(mpd_connection *conn, mpdlistingresult listing, unsigned got, unsigned want)
{
    if (listing == LISTING_STOPPED) return RELOAD_STOPPED;
    if (listing == LISTING_FAILED) {
        if (mpdlistinggone(conn)) return RELOAD_SHORT;
        return mpdlistingrefused(conn) ? RELOAD_REFUSED : RELOAD_FAILED;
    }
    return got < want ? RELOAD_SHORT : RELOAD_DONE;
}

namespace {

unsigned rangeend(unsigned start, unsigned length)
{
    return length - start < QUEUE_BATCH ? length : start + QUEUE_BATCH;
}

/* The range of up to QUEUE_BATCH positions from start, written out at
   once. */
bool sendrange(mpdrawlines &r, unsigned start, unsigned length)
{
    char range[32];
    snprintf(range, sizeof range, "%u:%u", start, rangeend(start, length));
    return mpdrawsend(r, "playlistinfo", range, 0);
}

/* The ranges of the queue, PIPELINE_DEPTH in flight, each sent once the
   answer that many before it is read.  An answer that ends the run early
   leaves those of the ranges behind it to be read and let go (songs, OK,
   or a refusal, of a range that the queue no longer reaches or of a
   server that refuses ranges). */
mpdreloadresult recvranges(mpdrawlines &r, unsigned length, vector<mpdentry *> &loaded, vector<unsigned> &ids,
                           unsigned &streams)
{
    unsigned sent = 0;
    int inflight = 0;
    for (; inflight < PIPELINE_DEPTH && sent < length; inflight++, sent = rangeend(sent, length))
        if (!sendrange(r, sent, length)) return RELOAD_FAILED;
    mpdentrydraft *draft = new mpdentrydraft;
    mpdreloadresult result = RELOAD_DONE;
    unsigned start = 0;
    while (start < length && result == RELOAD_DONE) {
        if (mpdstopping()) {
            result = RELOAD_STOPPED;
            break;
        }
        unsigned want = rangeend(start, length) - start, got;
        mpdlistingresult listing = mpdrecvrawlisting(r, want, *draft, loaded, ids, streams, got);
        inflight--;
        result = mpdrawreloadoutcome(r, listing, got, want);
        start += want;
        if (result == RELOAD_DONE && sent < length) {
            if (!sendrange(r, sent, length)) result = RELOAD_FAILED;
            sent = rangeend(sent, length);
            inflight++;
        }
    }
    delete draft;
    if ((result == RELOAD_SHORT || result == RELOAD_REFUSED) && !mpdrawdropinflight(r, inflight))
        return RELOAD_FAILED;
    return result;
}

}

mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded,
                               vector<unsigned> &ids, unsigned &streams)
{
    streams = 0;
    if (length >= QUEUE_LENGTH_BROKEN) {
        mpdasyncfail("a queue length out of range");
        return RELOAD_FAILED;
    }
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    loaded.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    ids.reserve(loaded.alen);
    if (length == 0) return RELOAD_DONE;
    /* Tags the queue never shows are most of a real library's listing
       (sort names, MusicBrainz ids, dates no format shows); the protocol
       lets a client leave them out from 0.21 on. */
    if (mpd_connection_cmp_server_version(conn, 0, 21, 0) >= 0 && !mpdtagsnarrowed(conn) && !mpdnarrowtags(conn))
        return RELOAD_FAILED;
    if (mpdstopping()) return RELOAD_STOPPED;

    mpdrawlines r;
    mpdrawlinesopen(r, conn);
    mpdreloadresult result = recvranges(r, length, loaded, ids, streams);
    mpdrawlinesclose(r);
    return result;
}

mpdreloadresult mpdqueuereloadwhole(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    if (length >= QUEUE_LENGTH_BROKEN) {
        mpdasyncfail("a queue length out of range");
        return RELOAD_FAILED;
    }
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
