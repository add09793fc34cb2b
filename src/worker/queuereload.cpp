#include "queuereload.h"

#include "commandqueue.h"
#include "entrydraft.h"
#include "recvlisting.h"

#include <mpd/client.h>

namespace melodeck {

mpdreloadresult mpdreloadoutcome(mpd_connection *conn, mpdlistingresult listing, unsigned got, unsigned want)
{
    if (listing == LISTING_STOPPED) return RELOAD_STOPPED;
    if (listing == LISTING_FAILED) return mpdlistinggone(conn) ? RELOAD_SHORT : RELOAD_FAILED;
    return got < want ? RELOAD_SHORT : RELOAD_DONE;
}

namespace {

/* The connection's tag set narrowed to the six an entry keeps.  The tag
   set holds for everything the connection lists afterwards: the current
   song as well, which the formats show through the same six tags (and the
   duration, which is no tag). */
bool sendtagtypes(mpd_connection *conn)
{
    return mpd_send_clear_tag_types(conn) && mpd_send_enable_tag_types(conn, MPDENTRY_TAGTYPES, MPDENTRY_TAGS);
}

/* The answers to the tag set's two commands at the head of the list.
   false with refused set and the error state cleared when the server
   refused them (a server that does not know the command, or one that
   knows none of the tags): the list ended at the refusal, and its ranges
   are asked for again without them.  A set cleared and then refused its
   six would show no tag at all; it is given all of them back first. */
bool recvtagtypes(mpd_connection *conn, bool &refused)
{
    refused = false;
    bool cleared = mpd_response_next(conn);
    if (cleared && mpd_response_next(conn)) return true;
    if (mpd_connection_get_error(conn) != MPD_ERROR_SERVER || !mpd_connection_clear_error(conn)) return false;
    refused = !cleared || mpd_run_all_tag_types(conn) ||
              (mpd_connection_get_error(conn) == MPD_ERROR_SERVER && mpd_connection_clear_error(conn));
    return false;
}

/* A short range ends the reload, but the list goes on: the answers of the
   ranges asked for with it (a refusal of a start past the new end, or
   nothing) are read and let go, and the list's end with them. */
mpdreloadresult finishshort(mpd_connection *conn)
{
    if (mpd_response_finish(conn) || mpdlistinggone(conn)) return RELOAD_SHORT;
    return RELOAD_FAILED;
}

}

mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    loaded.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    mpdentrydraft *draft = new mpdentrydraft;
    /* Tags the queue never shows are most of a real library's listing
       (sort names, MusicBrainz ids, dates); the protocol lets a client
       leave them out from 0.21 on. */
    bool narrow = mpd_connection_cmp_server_version(conn, 0, 21, 0) >= 0;
    mpdreloadresult result = RELOAD_DONE;
    unsigned start = 0;
    while (start < length && result == RELOAD_DONE) {
        if (mpdstopping()) {
            result = RELOAD_STOPPED;
            break;
        }
        /* Ranges in one command list: the server lists the next while the
           current one is read, so that its production and our parsing
           overlap; each still comes apart (list_OK) and holds the bound
           of its own length. */
        unsigned ends[QUEUE_PIPELINE], ranges = 0;
        for (unsigned from = start; ranges < QUEUE_PIPELINE && from < length; from = ends[ranges++])
            ends[ranges] = length - from < QUEUE_BATCH ? length : from + QUEUE_BATCH;
        bool sent = mpd_command_list_begin(conn, true) && (!narrow || sendtagtypes(conn));
        for (unsigned k = 0, from = start; sent && k < ranges; from = ends[k++])
            sent = mpd_send_list_queue_range_meta(conn, from, ends[k]);
        if (!sent || !mpd_command_list_end(conn)) {
            result = RELOAD_FAILED;
            break;
        }
        if (narrow) {
            bool refused;
            bool taken = recvtagtypes(conn, refused);
            narrow = false;
            if (!taken) {
                if (!refused) result = RELOAD_FAILED;
                continue;
            }
        }
        for (unsigned k = 0; k < ranges && result == RELOAD_DONE; k++) {
            unsigned want = ends[k] - start, got;
            mpdlistingresult listing = mpdrecvlisting(conn, want, *draft, loaded, got);
            result = mpdreloadoutcome(conn, listing, got, want);
            start = ends[k];
            if (result == RELOAD_SHORT && listing == LISTING_DONE)
                result = finishshort(conn);
            else if (result == RELOAD_DONE && (k + 1 < ranges ? !mpd_response_next(conn) : !mpd_response_finish(conn)))
                result = RELOAD_FAILED;
        }
    }
    delete draft;
    return result;
}

}
