#include "refresh.h"

#include "present/currentplaying.h"
#include "announcewait.h"
#include "asyncio.h"
#include "dialect.h"
#include "heldrefusal.h"
#include "idlewait.h"
#include "queue/entrytags.h"
#include "queue/queuechanges.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/async.h>
#include <mpd/client.h>
#include <mpd/parser.h>
#include <string.h>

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

/* Whether a song id of the cached queue (of version since) can have been
   handed out again by version: mpd hands them out in a cycle of four
   times its longest queue, passing over those in use, so an id comes back
   only after at least three times that many others; one change (a
   version step) hands out at most that many (an add of a folder, a load,
   a searchadd): two changes hand out too few to bring one back, three
   may, whatever the queue's length.  Then the changed positions' songs
   come from the server, not from the cache by their ids. */
static bool idsreused(unsigned since, unsigned version)
{
    return version - since >= 3;
}

/* Load the whole queue in ranges, or at once when the server refuses
   ranges; its ids into ids, and how many are streams. */
static mpdreloadresult reloadwhole(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded,
                                   vector<unsigned> &ids, unsigned &streams)
{
    mpdreloadresult reload = mpdqueuereload(conn, length, loaded, ids, streams);
    if (reload != RELOAD_REFUSED) return reload;
    mpdfreeentries(loaded);
    reload = mpdqueuereloadwhole(conn, length, loaded);
    mpdqueueids(loaded, ids);
    streams = countstreams(loaded);
    return reload;
}

/* How a line of the status's command list ended its reading. */
enum listline {
    LIST_PAIR,   /* a pair of the answer being read */
    LIST_OK,     /* "list_OK": that answer is whole */
    LIST_END,    /* "OK": the list's answer is whole */
    LIST_FAILED, /* a refusal (held for the error line), a broken line, or the connection's end */
};

/* The next line of the list's answer; a pair's name and value point into
   the layer's buffer, valid until the next read. */
static listline readlistline(mpd_async *async, mpd_parser *parser, long long start, mpd_pair &pair)
{
    char *line = mpdasyncline(async, start);
    if (!line) return LIST_FAILED;
    switch (mpd_parser_feed(parser, line)) {
    case MPD_PARSER_PAIR:
        pair.name = mpd_parser_get_name(parser);
        pair.value = mpd_parser_get_value(parser);
        return LIST_PAIR;
    case MPD_PARSER_SUCCESS:
        return mpd_parser_is_discrete(parser) ? LIST_OK : LIST_END;
    case MPD_PARSER_ERROR:
        mpdholdrefusaltext(mpd_parser_get_message(parser));
        return LIST_FAILED;
    default:
        mpdasyncfail("Failed to parse MPD response");
        return LIST_FAILED;
    }
}

/* Whether an answer ended where it must: any other end is a broken
   answer. */
static bool expect(listline got, listline want)
{
    if (got == want) return true;
    if (got != LIST_FAILED) mpdasyncfail("Failed to parse MPD response");
    return false;
}

/* Whether the status last read has mpd 0.24's one-shot consume, which
   libmpdclient reads as off. */
static bool consumeoneshot;

static bool readstatus(mpd_async *async, mpd_parser *parser, long long start, mpd_status *status)
{
    mpd_pair pair;
    listline got;
    consumeoneshot = false;
    while ((got = readlistline(async, parser, start, pair)) == LIST_PAIR) {
        if (strcmp(pair.name, "consume") == 0) consumeoneshot = strcmp(pair.value, "oneshot") == 0;
        mpd_status_feed(status, &pair);
    }
    return expect(got, LIST_OK);
}

static int singlemode(mpd_single_state state)
{
    return state == MPD_SINGLE_ONESHOT ? MPDMODE_ONESHOT : state == MPD_SINGLE_ON ? MPDMODE_ON : MPDMODE_OFF;
}

/* The times of a song, which nothing here shows: libmpdclient reads each
   with strptime and timegm, most of the time a song's parsing takes. */
static bool unshowntime(const char *name)
{
    return strcmp(name, "Last-Modified") == 0 || strcmp(name, "Added") == 0;
}

enum { SONG_PAIRS_MAX = 1024 };

/* The current song's answer, to its list_OK: the song stays null when the
   server has none; pairs ahead of its "file" are passed over, and a
   second song's, as libmpdclient's reading of a song does. */
static bool readsong(mpd_async *async, mpd_parser *parser, long long start, mpd_song *&song)
{
    mpd_pair pair;
    listline got;
    bool whole = false;
    unsigned fed = 0;
    while ((got = readlistline(async, parser, start, pair)) == LIST_PAIR) {
        if (whole || unshowntime(pair.name)) continue;
        /* a song's tags are a few dozen values: the song keeps no more
           than this of an answer that never ends */
        if (song && ++fed > SONG_PAIRS_MAX) continue;
        if (song) {
            whole = !mpd_song_feed(song, &pair);
        } else if (strcmp(pair.name, "file") == 0 && !(song = mpd_song_begin(&pair))) {
            return mpdasyncfail("Out of memory");
        }
    }
    return expect(got, LIST_OK);
}

/* The status and the current song in one command list, one round trip:
   news of a change waits for no second answer.  libmpdclient's own list
   writes its first line alone, which costs the server one more wake-up
   before it answers; the list goes out here whole, with the noidle that
   may wait ahead of it, through the asynchronous layer, and is read
   there, so that the connection object is as it was.  The song is null
   when the server has none. */
static mpd_status *askstatusandsong(mpd_connection *conn, mpd_song *&cursong)
{
    cursong = 0;
    mpdasyncclear();
    mpd_async *async = mpd_connection_get_async(conn);
    static const char *const list[] = {"command_list_ok_begin", "status", "currentsong", "command_list_end"};
    for (const char *command : list)
        if (!mpd_async_send_command(async, command, (const char *)0)) {
            mpdasynclayerfailed(async);
            return 0;
        }
    if (!mpdasyncflush(async) || !mpdidleanswered(conn)) return 0;

    mpd_parser *parser = mpd_parser_new();
    if (!parser) {
        mpdasyncfail("Out of memory");
        return 0;
    }
    long long start = mpdasyncnow();
    mpd_status *status = mpd_status_begin();
    mpd_pair pair;
    bool whole = status && readstatus(async, parser, start, status) && readsong(async, parser, start, cursong) &&
                 expect(readlistline(async, parser, start, pair), LIST_END);
    if (!status) mpdasyncfail("Out of memory");
    mpd_parser_free(parser);
    if (whole) return status;
    if (cursong) mpd_song_free(cursong);
    cursong = 0;
    if (status) mpd_status_free(status);
    return 0;
}

/* Into grown, when the cached queue has no room for n more entries, a copy
   of it with the room its growth would give it: a long queue's array is
   copied outside the locks, and the game thread's reads wait only for the
   swap.  The processing thread is the cached queue's only writer, so it
   reads it here unlocked. */
static void growaside(vector<mpdentry *> &grown, int n)
{
    int need = mpdqueue.length() + n;
    if (need <= mpdqueue.alen) return;
    grown.reserve(mpdqueue.capacityfor(need));
    if (mpdqueue.length() > 0) memcpy(grown.buf, mpdqueue.buf, sizeof(mpdentry *) * (size_t)mpdqueue.length());
    grown.ulen = mpdqueue.length();
}

/* The volume as the status gives it, -1 for a server without a mixer;
   but BPD leaves it out at 0, so that a status without one right after
   the plug-in set 0 (a mute) is still 0, and the mute can be undone. */
static int statusvolume(const mpd_status *status)
{
    int volume = mpd_status_get_volume(status);
    if (volume >= 0) serverdialect.setzero = false;
    return volume < 0 && serverdialect.setzero ? 0 : volume;
}

bool mpdrefresh(bool &announcesong)
{
    mpd_connection *conn = connection.conn;

    /* The tags the formats show, before the current song is asked for; a
       tag more than the cached entries have lists the queue whole. */
    bool relist;
    if (!mpdfollowformats(conn, relist)) return false;

    mpd_song *cursong;
    mpd_status *status = askstatusandsong(conn, cursong);
    if (!status) return false;

    int songid = mpd_status_get_song_id(status);
    unsigned version = mpd_status_get_queue_version(status);
    /* songid is written only on this thread, so it is read unlocked. */
    if (!announcesong && songid >= 0) announcesong = songid != connection.songid;
    /* A song asked for that the status does not show yet is announced by
       the next refresh; "stopped" after a stop whatever song is named. */
    bool later = announcesong && mpdannouncewaits(songid);
    bool stopped = mpdannouncestopped(mpd_status_get_state(status) == MPD_STATE_STOP);

    takelock(connlock);
    if (connection.status) mpd_status_free(connection.status);
    if (connection.cursong) mpd_song_free(connection.cursong);
    connection.status = status;
    connection.cursong = cursong;
    connection.volume = statusvolume(status);
    connection.songid = songid;
    connection.songpos = mpd_status_get_song_pos(status);
    connection.crossfade = mpd_status_get_crossfade(status);
    connection.kbitrate = mpd_status_get_kbit_rate(status);
    connection.consume = consumeoneshot ? MPDMODE_ONESHOT : mpd_status_get_consume(status) ? MPDMODE_ON : MPDMODE_OFF;
    connection.random = mpd_status_get_random(status);
    connection.repeat = mpd_status_get_repeat(status);
    connection.single = singlemode(mpd_status_get_single_state(status));
    connection.playstate = mpd_status_get_state(status);
    if (!later && ((announcesong && songid >= 0) || stopped) && connection.verbose != 0) mpdshowcurrentplaying(0);
    bool retagging = retag && retagsince != version;
    if (connection.queueversion != 0 && connection.queueversion == version && !retagging && !relist) {
        droplock(connlock);
        announcesong = later;
        return true;
    }
    unsigned cachedversion = connection.queueversion, since = cachedversion;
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
    mpdqueuereuse reuse = {};
    unsigned length = mpd_status_get_queue_length(status);
    /* A disconnect empties the queue and forgets its version alike; the
       ids are only used for the queue they were taken of. */
    if (cachedids.length() != mpdqueue.length()) since = 0;
    /* A version that went backwards (the server's wrapped, or another
       server) says nothing of the cached queue; nor does a cache without
       the tags a format shows now. */
    if (version < cachedversion || relist) since = 0;
    mpdreloadresult reload = RELOAD_REFUSED;
    unsigned streams = cachedstreams;
    if (since != 0) {
        reload = mpdqueuechanges(conn, since, length, mpdqueue, cachedids, loaded, loadedids, reuse, retagging,
                                 idsreused(cachedversion, version), streams);
        /* The change list or a fetch refused (a server that does not know
           them): nothing was kept, the queue is loaded whole instead. */
        if (reload == RELOAD_REFUSED) mpdqueuefreeold(loaded, reuse);
    }
    if (reload == RELOAD_REFUSED) {
        /* what the change list took in is gone, its ids too */
        loadedids.ulen = 0;
        reload = reloadwhole(conn, length, loaded, loadedids, streams);
    }
    /* The queue now loaded shows every library update before it. */
    if (reload == RELOAD_DONE) {
        retag = false;
        if (since == 0) newsversion = version;
    }

    vector<mpdentry *> grown;
    if (reuse.appended) growaside(grown, loaded.length());
    takelock(connlock);
    takelock(queuelock);
    if (reuse.appended) {
        /* the cached queue stands; a few songs at its end */
        if (grown.buf) mpdqueue.swap(grown);
        for (int i = 0; i < loaded.length(); i++) mpdqueue.add(loaded[i]);
    } else {
        mpdqueue.swap(loaded);
    }
    connection.queuebusy = false;
    /* What came of a queue that changed again under the reload is not the
       version the status named: the next refresh loads it whole again. */
    if (reload == RELOAD_SHORT) connection.queueversion = 0;
    droplock(queuelock);
    droplock(connlock);
    if (reuse.appended) {
        cachedids.reserve(loadedids.length());
        for (int i = 0; i < loadedids.length(); i++) cachedids.add(loadedids[i]);
        loaded.ulen = 0; /* the cached queue's now */
        mpdqueuereusefree(reuse);
    } else {
        mpdqueuefreeold(loaded, reuse);
        cachedids.swap(loadedids);
    }
    cachedstreams = streams;

    announcesong = later;
    return reload != RELOAD_FAILED;
}

}
