#include "refresh.h"

#include "present/currentplaying.h"
#include "idlewait.h"
#include "queue/queuechanges.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

/* The ids of the cached queue, position by position, for the next change
   list: the processing thread's alone, replaced with the queue. */
static vector<unsigned> cachedids;
/* How many of its entries are streams. */
static unsigned cachedstreams;

static unsigned countstreams(const vector<mpdentry *> &entries)
{
    unsigned n = 0;
    for (int pos = 0; pos < entries.length(); pos++)
        if (mpdentryisstream(*entries[pos])) n++;
    return n;
}

/* A version the cached queue had (or passed) when the server's news was
   last read, and whether a library update has come since which the cached
   entries may not show yet, and from which version on.  Processing thread
   only. */
static unsigned newsversion;
static bool retag;
static unsigned retagsince;

bool mpdrefreshnews(bool libraryupdated, unsigned heardat)
{
    /* News read now happened after the news before: a library update among
       it retagged entries at versions past what the cache held then (a
       refresh between may have taken them over already). */
    if (libraryupdated) {
        retagsince = retag && retagsince < newsversion ? retagsince : newsversion;
        retag = true;
    }
    newsversion = heardat;
    return libraryupdated;
}

/* Whether song ids can have come round since version since: mpd hands
   them out in a cycle of four times its longest queue, and every queue
   change raises the version by one at least, so an id given out again
   takes more changes than three times the longer of the two queues.  A
   version that went backwards (the server's wrapped, or another server)
   says nothing of the ids either. */
static bool idsreused(unsigned since, unsigned version, unsigned cachedlength, unsigned length)
{
    unsigned longer = cachedlength > length ? cachedlength : length;
    return version < since || (unsigned long long)(version - since) > 3ull * longer;
}

/* Load the whole queue in ranges, or at once when the server refuses
   ranges. */
static mpdreloadresult reloadwhole(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded)
{
    mpdreloadresult reload = mpdqueuereload(conn, length, loaded);
    if (reload != RELOAD_REFUSED) return reload;
    mpdfreeentries(loaded);
    return mpdqueuereloadwhole(conn, length, loaded);
}

/* The status and the current song in one command list, one round trip:
   news of a change waits for no second answer.  The song is null when
   the server has none. */
static mpd_status *askstatusandsong(mpd_connection *conn, mpd_song *&cursong)
{
    cursong = 0;
    if (!mpd_command_list_begin(conn, true) || !mpd_send_status(conn) || !mpd_send_current_song(conn) ||
        !mpd_command_list_end(conn) || !mpdidleanswered(conn))
        return 0;
    mpd_status *status = mpd_recv_status(conn);
    if (!status) return 0;
    if (mpd_response_next(conn)) {
        cursong = mpd_recv_song(conn);
        if (mpd_response_finish(conn)) return status;
    }
    if (cursong) mpd_song_free(cursong);
    cursong = 0;
    mpd_status_free(status);
    return 0;
}

bool mpdrefresh(bool &announcesong)
{
    mpd_connection *conn = connection.conn;

    mpd_song *cursong;
    mpd_status *status = askstatusandsong(conn, cursong);
    if (!status) return false;

    int songid = mpd_status_get_song_id(status);
    unsigned version = mpd_status_get_queue_version(status);
    /* songid is written only on this thread, so it is read unlocked. */
    if (!announcesong && songid >= 0) announcesong = songid != connection.songid;

    takelock(connlock);
    if (connection.status) mpd_status_free(connection.status);
    if (connection.cursong) mpd_song_free(connection.cursong);
    connection.status = status;
    connection.cursong = cursong;
    connection.volume = mpd_status_get_volume(status);
    connection.songid = songid;
    connection.songpos = mpd_status_get_song_pos(status);
    connection.crossfade = mpd_status_get_crossfade(status);
    connection.kbitrate = mpd_status_get_kbit_rate(status);
    connection.consume = mpd_status_get_consume(status);
    connection.random = mpd_status_get_random(status);
    connection.repeat = mpd_status_get_repeat(status);
    connection.single = mpd_status_get_single(status);
    connection.playstate = mpd_status_get_state(status);
    if (announcesong && connection.verbose != 0 && songid >= 0) mpdshowcurrentplaying(0);
    bool retagging = retag && retagsince != version;
    if (connection.queueversion != 0 && connection.queueversion == version && !retagging) {
        droplock(connlock);
        announcesong = false;
        return true;
    }
    unsigned since = connection.queueversion;
    if (retagging && since != 0 && retagsince < since) since = retagsince;
    connection.queuebusy = true;
    connection.queueversion = version;
    droplock(connlock);

    /* Loaded aside and swapped in at once: the game thread's queue reads
       answer from the last complete queue meanwhile, never waiting on the
       server.  A queue loaded before costs only what changed since; the
       processing thread is the cached queue's only writer, so it reads it
       here without queuelock. */
    vector<mpdentry *> loaded;
    vector<unsigned> loadedids;
    mpdqueuereuse reuse = {0};
    unsigned length = mpd_status_get_queue_length(status);
    /* A disconnect empties the queue and forgets its version alike; the
       ids are only used for the queue they were taken of. */
    if (cachedids.length() != mpdqueue.length()) since = 0;
    if (since != 0 && idsreused(since, version, (unsigned)cachedids.length(), length)) since = 0;
    mpdreloadresult reload = RELOAD_REFUSED;
    unsigned streams = cachedstreams;
    if (since != 0) {
        reload = mpdqueuechanges(conn, since, length, mpdqueue, cachedids, loaded, loadedids, reuse, retagging,
                                 streams);
        /* The change list or a fetch refused (a server that does not know
           them): nothing was kept, the queue is loaded whole instead. */
        if (reload == RELOAD_REFUSED) mpdqueuefreeold(loaded, reuse);
    }
    if (reload == RELOAD_REFUSED) {
        reload = reloadwhole(conn, length, loaded);
        mpdqueueids(loaded, loadedids);
        streams = countstreams(loaded);
    }
    /* The queue now loaded shows every library update before it. */
    if (reload == RELOAD_DONE) {
        retag = false;
        if (since == 0) newsversion = version;
    }

    takelock(connlock);
    takelock(queuelock);
    mpdqueue.swap(loaded);
    connection.queuebusy = false;
    /* What came of a queue that changed again under the reload is not the
       version the status named: the next refresh loads it whole again. */
    if (reload == RELOAD_SHORT) connection.queueversion = 0;
    droplock(queuelock);
    droplock(connlock);
    mpdqueuefreeold(loaded, reuse);
    cachedids.swap(loadedids);
    cachedstreams = streams;

    announcesong = false;
    return reload != RELOAD_FAILED;
}

}
