/*
 * Turns the lines of a song listing into queue entries, either from libmpdclient's pairs or from
 * raw socket lines. In both, a "file" line closes the song before it and begins the next in the
 * caller's draft, and the closing OK completes the last one. Stopping, or receiving more songs
 * than asked for, returns at once with the rest of the answer unread. The two checks at the end
 * sort a refused libmpdclient listing and clear its error.
 */
#include "recvlisting.h"

#include "worker/asyncio.h"
#include "worker/commandqueue.h"
#include "entrydraft.h"
#include "rawlines.h"

#include <mpd/client.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>

namespace melodeck {

/* Songs between two pushed acknowledgements. */
enum { ACK_SONGS = 64 };

/* Songs between two looks at the run flag, a lock each, in a listing read
   straight from the socket: a few hundred microseconds of reading, and
   deinit cuts the socket under a waiting read anyway. */
enum { RAW_STOP_SONGS = 64 };

// On Linux this option does not stay set: the kernel may go back to delaying acknowledgements, so
// it is set again repeatedly during a listing.
void mpdpushack(mpd_connection *conn)
{
#ifdef TCP_QUICKACK
    int on = 1;
    setsockopt(mpd_connection_get_fd(conn), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

mpdlistingresult mpdrecvlisting(mpd_connection *conn, unsigned want, mpdentrydraft &draft,
                                vector<mpdentry *> &loaded, unsigned &got)
{
    got = 0;
    bool insong = false;
    mpdlistingresult result = LISTING_DONE;
    while (mpd_pair *pair = mpd_recv_pair(conn)) {
        if (strcmp(pair->name, "file") == 0) {
            if (insong) {
                loaded.add(mpddraftfinish(draft));
                got++;
                insong = false;
            }
            // Looked at after the previous song was added, so a stop still keeps every complete
            // song.
            if (mpdstopping())
                result = LISTING_STOPPED;
            else if (got >= want) {
                mpdasyncfail("more songs than asked for");
                result = LISTING_FAILED;
            }
            else {
                // Pushed before songs 0, 64, 128 and so on, counted from the start of this
                // listing.
                if (got % ACK_SONGS == 0) mpdpushack(conn);
                mpddraftbegin(draft);
                mpddraftfeed(draft, pair);
                insong = true;
            }
        } else if (insong) {
            mpddraftfeed(draft, pair);
        }
        // Returned before leaving on a stop or failure too: libmpdclient wants each pair back
        // before the next is received.
        mpd_return_pair(conn, pair);
        if (result != LISTING_DONE) return result;
    }
    /* A reply cut off leaves its last song incomplete: not kept. */
    if (mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) return LISTING_FAILED;
    if (insong) {
        loaded.add(mpddraftfinish(draft));
        got++;
    }
    return LISTING_DONE;
}

// The entry and its id are added together, so loaded and ids stay parallel by position.
static void keep(const mpdentrydraft &draft, vector<mpdentry *> &loaded, vector<unsigned> &ids,
                 unsigned &streams, unsigned &got)
{
    mpdentry *entry = mpddraftfinish(draft);
    loaded.add(entry);
    ids.add(entry->id);
    if (mpdentryisstream(*entry)) streams++;
    got++;
}

mpdlistingresult mpdrecvrawlisting(mpdrawlines &r, unsigned want, mpdentrydraft &draft,
                                   vector<mpdentry *> &loaded, vector<unsigned> &ids, unsigned &streams,
                                   unsigned &got)
{
    got = 0;
    bool insong = false;
    while (char *line = mpdrawline(r)) {
        const char *value;
        if (mpdrawisok(line)) {
            if (insong) keep(draft, loaded, ids, streams, got);
            return LISTING_DONE;
        }
        if (!mpdrawpair(line, value)) {
            mpdasyncfail("Failed to parse MPD response");
            return LISTING_FAILED;
        }
        if (line[0] == 'f' && strcmp(line, "file") == 0) {
            // The finished song is counted before the limit is tested: with want 1000, song 1000
            // is kept when a further "file" line arrives, and that line fails the listing.
            if (insong) keep(draft, loaded, ids, streams, got);
            // Also true at got 0, so a stop is noticed before the first song.
            if (got % RAW_STOP_SONGS == 0 && mpdstopping()) return LISTING_STOPPED;
            if (got >= want) {
                mpdasyncfail("more songs than asked for");
                return LISTING_FAILED;
            }
            mpddraftbegin(draft);
            insong = true;
        }
        // Pairs before the first "file" line belong to no song and are dropped. The pair points
        // into the read buffer, so it is fed before the next line is read.
        if (insong) {
            const mpd_pair pair = {line, value};
            mpddraftfeed(draft, &pair);
        }
    }
    /* a song cut off by an error line or the connection's end is not
       kept */
    return LISTING_FAILED;
}

// To be asked before mpdlistingrefused, which clears any server error and with it the code tested
// here. An error of another kind or code is left standing.
bool mpdlistinggone(mpd_connection *conn)
{
    if (mpd_connection_get_error(conn) != MPD_ERROR_SERVER) return false;
    // Read before the clearing below, which would discard it.
    mpd_server_error code = mpd_connection_get_server_error(conn);
    return (code == MPD_SERVER_ERROR_ARG || code == MPD_SERVER_ERROR_NO_EXIST) && mpd_connection_clear_error(conn);
}

bool mpdlistingrefused(mpd_connection *conn)
{
    // A connection error fails the first test and stays set for the caller; false also results
    // when the clearing itself fails.
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER && mpd_connection_clear_error(conn);
}

}
