#include "queuereload.h"

#include "commandqueue.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>

namespace melodeck {

enum { QUEUE_RESERVE_MAX = 1 << 16 };

/* Positions per range listing: a long queue costs a handful of round
   trips. */
static const unsigned QUEUE_BATCH = 1000;

/* Nothing shows a song's modification date, and converting it is half of
   the parsing: the C library's time-zone code looks at /etc/localtime for
   every song unless TZ is set, and the game's environment is not ours to
   set. */
static bool skippedpair(const mpd_pair *pair)
{
    return strcmp(pair->name, "Last-Modified") == 0;
}

/* mpd writes a long answer as fast as its socket lets it, and its socket
   waits for our acknowledgements of what came; the kernel holds those back
   (up to 40 ms) while little arrives at once, so that on loopback an
   answer of a few hundred songs stood still that long.  Pushing the
   pending acknowledgement out every ACK_SONGS songs keeps it flowing. */
enum { ACK_SONGS = 64 };

static void pushack(mpd_connection *conn)
{
#ifdef TCP_QUICKACK
    int on = 1;
    setsockopt(mpd_connection_get_fd(conn), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

enum batchresult { BATCH_DONE, BATCH_STOPPED, BATCH_FAILED };

/* The songs of one range listing of want entries, appended to loaded as
   they complete; got says how many.  The run flag is looked at before every
   song kept, so that deinit never waits for a long listing, and a listing
   that brings more than it was asked for is a broken answer: reading it on
   would let a broken server grow the game's memory without end. */
static batchresult recvbatch(mpd_connection *conn, unsigned want, vector<mpd_song *> &loaded,
                             unsigned &got)
{
    got = 0;
    mpd_song *song = 0;
    batchresult result = BATCH_DONE;
    while (mpd_pair *pair = mpd_recv_pair(conn)) {
        if (strcmp(pair->name, "file") == 0) {
            if (song) {
                loaded.add(song);
                got++;
                song = 0;
            }
            if (mpdstopping())
                result = BATCH_STOPPED;
            else if (got >= want)
                result = BATCH_FAILED;
            else {
                if (got % ACK_SONGS == 0) pushack(conn);
                song = mpd_song_begin(pair);
                if (!song) result = BATCH_FAILED;
            }
        } else if (song && !skippedpair(pair)) {
            mpd_song_feed(song, pair);
        }
        mpd_return_pair(conn, pair);
        if (result != BATCH_DONE) return result;
    }
    if (mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) {
        /* A reply cut off leaves its last song incomplete: not kept. */
        if (song) mpd_song_free(song);
        return BATCH_FAILED;
    }
    if (song) {
        loaded.add(song);
        got++;
    }
    return BATCH_DONE;
}

/* The listing was refused with an argument error, and the error cleared. */
static bool shrunk(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER &&
           mpd_connection_get_server_error(conn) == MPD_SERVER_ERROR_ARG && mpd_connection_clear_error(conn);
}

mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpd_song *> &loaded)
{
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    loaded.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    for (unsigned start = 0; start < length; start += QUEUE_BATCH) {
        if (mpdstopping()) return RELOAD_STOPPED;
        unsigned want = length - start < QUEUE_BATCH ? length - start : QUEUE_BATCH;
        if (!mpd_send_list_queue_range_meta(conn, start, start + want)) return RELOAD_FAILED;
        unsigned got;
        batchresult batch = recvbatch(conn, want, loaded, got);
        if (batch == BATCH_STOPPED) return RELOAD_STOPPED;
        /* Another client shortened the queue since the status: a listing
           that starts past the new end is refused as a bad argument, one
           that runs past it brings fewer songs.  Neither is a fault. */
        if (batch == BATCH_FAILED) return shrunk(conn) ? RELOAD_SHORT : RELOAD_FAILED;
        if (got < want) return RELOAD_SHORT;
    }
    return RELOAD_DONE;
}

}
