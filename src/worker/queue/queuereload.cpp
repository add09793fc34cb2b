#include "queuereload.h"

#include "worker/commandqueue.h"
#include "entrydraft.h"
#include "pipeline.h"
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

namespace {

/* The connection's tag set narrowed to the six an entry keeps, in one
   command list.  The tag set holds for everything the connection lists
   afterwards: the current song as well, which the formats show through
   the same six tags (and the duration, which is no tag).  false only for
   a broken connection; a server that refuses the tag set (one that does
   not know the command, or none of the tags) goes on with all tags: a set
   cleared and then refused its six would show no tag at all, so it is
   given all of them back. */
bool narrowtags(mpd_connection *conn)
{
    if (!mpd_command_list_begin(conn, true) || !mpd_send_clear_tag_types(conn) ||
        !mpd_send_enable_tag_types(conn, MPDENTRY_TAGTYPES, MPDENTRY_TAGS) || !mpd_command_list_end(conn))
        return false;
    bool cleared = mpd_response_next(conn);
    if (cleared && mpd_response_next(conn) && mpd_response_finish(conn)) return true;
    if (mpd_connection_get_error(conn) != MPD_ERROR_SERVER || !mpd_connection_clear_error(conn)) return false;
    return !cleared || mpd_run_all_tag_types(conn) ||
           (mpd_connection_get_error(conn) == MPD_ERROR_SERVER && mpd_connection_clear_error(conn));
}

}

mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    if (length >= QUEUE_LENGTH_BROKEN) return RELOAD_FAILED;
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    loaded.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    if (length == 0) return RELOAD_DONE;
    /* Tags the queue never shows are most of a real library's listing
       (sort names, MusicBrainz ids, dates); the protocol lets a client
       leave them out from 0.21 on. */
    if (mpd_connection_cmp_server_version(conn, 0, 21, 0) >= 0 && !narrowtags(conn)) return RELOAD_FAILED;
    if (mpdstopping()) return RELOAD_STOPPED;

    mpdpipeline p = {conn, "playlistinfo", 0, length, QUEUE_BATCH, 0, 0};
    if (!mpdpipelinestart(p)) return RELOAD_FAILED;

    mpdentrydraft *draft = new mpdentrydraft;
    mpdreloadresult result = RELOAD_DONE;
    unsigned start = 0;
    while (start < length && result == RELOAD_DONE) {
        if (mpdstopping()) {
            result = RELOAD_STOPPED;
            break;
        }
        unsigned want = length - start < QUEUE_BATCH ? length - start : QUEUE_BATCH, got;
        mpdlistingresult listing = mpdrecvlisting(conn, want, *draft, loaded, got);
        result = mpdreloadoutcome(conn, listing, got, want);
        start += want;
        if ((result == RELOAD_SHORT || result == RELOAD_REFUSED) && !mpdpipelineskip(p, start))
            result = RELOAD_FAILED;
        else if (result == RELOAD_DONE && start < length && !mpdpipelinenext(p))
            result = RELOAD_FAILED;
    }
    delete draft;
    /* A reload that failed or stopped leaves the connection to be closed
       anyway. */
    if ((result == RELOAD_DONE || result == RELOAD_SHORT || result == RELOAD_REFUSED) && !mpdpipelinefinish(p))
        result = RELOAD_FAILED;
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
