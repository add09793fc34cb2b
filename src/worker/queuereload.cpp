#include "queuereload.h"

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
   trips, and the run flag is still looked at often enough for deinit not
   to wait on a long queue. */
static const unsigned QUEUE_BATCH = 1000;

static bool stoprequested()
{
    takelock(cmdlock);
    bool stop = !processcommands;
    droplock(cmdlock);
    return stop;
}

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

/* The songs of one range listing, appended to mpdqueue as they complete.
   The number received, or -1 when the listing failed. */
static int recvbatch(mpd_connection *conn)
{
    int count = 0;
    mpd_song *song = 0;
    bool broken = false;
    while (mpd_pair *pair = mpd_recv_pair(conn)) {
        if (strcmp(pair->name, "file") == 0) {
            if (song) {
                mpdqueue.add(song);
                count++;
            }
            if (count % ACK_SONGS == 0) pushack(conn);
            song = mpd_song_begin(pair);
            if (!song) broken = true;
        } else if (song && !skippedpair(pair)) {
            mpd_song_feed(song, pair);
        }
        mpd_return_pair(conn, pair);
        if (broken) return -1;
    }
    if (mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) {
        /* A reply cut off leaves its last song incomplete: not kept. */
        if (song) mpd_song_free(song);
        return -1;
    }
    if (song) {
        mpdqueue.add(song);
        count++;
    }
    return count;
}

bool mpdqueuereload(mpd_connection *conn, unsigned length)
{
    mpdqueueclear();
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    mpdqueue.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    for (unsigned start = 0; start < length; start += QUEUE_BATCH) {
        if (stoprequested()) return true;
        unsigned want = length - start < QUEUE_BATCH ? length - start : QUEUE_BATCH;
        if (!mpd_send_list_queue_range_meta(conn, start, start + want)) return false;
        int got = recvbatch(conn);
        if (got < 0) return false;
        /* Fewer songs than the status announced: the queue shrank since
           the status, and an entry it promised cannot be had.  That fails
           the reload as any missing entry does; what came stays until the
           disconnect that follows. */
        if ((unsigned)got < want) return false;
    }
    return true;
}

}
