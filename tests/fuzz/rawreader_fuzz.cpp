/* The answers the processing thread reads straight from the socket, made
   of any bytes: a range listing, a change list with the songs it names
   fetched, the reload in ranges and the whole listing.  The bytes are the
   server's side of a socket pair, written as the reader takes them (the
   requests it sends are read and let go) and then closed, so that every
   read ends.  Each reader must end, keep no more songs than it asked for,
   hold every record once, and leave the records it made freed.

   Input: an 8-byte head, then the server's bytes.  Head: the reader (byte
   0: listing, change list, reload, whole listing); flags (byte 1: bit 0 a
   server of protocol 0.19, which knows no ranged change list; bit 1 the
   tags to be fetched again; bit 2 streams among the cached songs; bit 3
   the cached ids perhaps handed out again; bit 4 a server of protocol
   0.20, whose reload narrows no tags); the
   cached queue's length (byte 2); the queue's length as the status told
   it (bytes 3 to 6, little-endian); the cached queue's version (byte 7,
   plus 1).  The cached songs are "c0.flac", "c1.flac" ... with the ids
   1, 2, ..., every third a stream when bit 2 is set. */
#include "fuzzstate.h"

#include "shell/queueentry.h"
#include "worker/asyncio.h"
#include "worker/heldrefusal.h"
#include "worker/queue/entrydraft.h"
#include "worker/queue/queuechanges.h"
#include "worker/queue/queuereload.h"
#include "worker/queue/rawlines.h"
#include "worker/queue/recvlisting.h"

#include <mpd/async.h>
#include <mpd/client.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace melodeck;

namespace {

enum { HEAD = 8 };

/* The server's side: writes bytes as the reader takes them, reads and
   lets go of what the reader sends, closes its sending side once all is
   written, and ends when the reader's side is closed. */
void serve(int fd, const uint8_t *bytes, size_t n)
{
    size_t done = 0;
    bool shut = false;
    char sink[4096];
    for (;;) {
        if (done == n && !shut) {
            shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd p = {fd, (short)(POLLIN | (shut ? 0 : POLLOUT)), 0};
        if (poll(&p, 1, -1) < 0) continue;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && (p.revents & (POLLHUP | POLLERR)))) break;
        }
        if (!shut && (p.revents & POLLOUT)) {
            ssize_t put = send(fd, bytes + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0) break;
            done += (size_t)put;
        }
    }
    close(fd);
}

void check(bool holds)
{
    if (!holds) abort();
}

/* Every record once and none null, each with the id given beside it. */
void checkrecords(const vector<mpdentry *> &entries, const vector<unsigned> *ids)
{
    std::vector<const mpdentry *> seen;
    for (int i = 0; i < entries.length(); i++) {
        check(entries[i] != 0);
        if (ids) check((*ids)[i] == entries[i]->id);
        seen.push_back(entries[i]);
    }
    if (ids) check(ids->length() == entries.length());
    std::sort(seen.begin(), seen.end());
    check(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
}

void cache(vector<mpdentry *> &cached, vector<unsigned> &ids, unsigned count, bool streams, unsigned &nstreams)
{
    nstreams = 0;
    for (unsigned i = 0; i < count; i++) {
        std::string file = (streams && i % 3 == 0 ? "http://radio/" : "c") + std::to_string(i) + ".flac";
        const char *tags[MPDENTRY_TAGS] = {"Artist", "Title", 0, 0, 0, 0};
        mpdentry *entry = mpdentrypack(i + 1, 180, tags, file.c_str());
        if (mpdentryisstream(*entry)) nstreams++;
        cached.add(entry);
        ids.add(entry->id);
    }
}

void changes(mpd_connection *conn, unsigned since, unsigned length, unsigned cachedcount, bool refetch,
             bool streams, bool idsreused)
{
    vector<mpdentry *> cached, loaded;
    vector<unsigned> cachedids, loadedids;
    unsigned nstreams;
    cache(cached, cachedids, cachedcount, streams, nstreams);
    mpdqueuereuse reuse = {};
    mpdreloadresult result =
        mpdqueuechanges(conn, since, length, cached, cachedids, loaded, loadedids, reuse, refetch, idsreused, nstreams);
    check(result != RELOAD_STOPPED);
    checkrecords(loaded, &loadedids);
    if (reuse.appended) {
        check((unsigned)cached.length() + (unsigned)loaded.length() <= length);
        /* the cached queue stands, the new songs are its tail */
        for (int i = 0; i < loaded.length(); i++)
            check(std::find(cached.buf, cached.buf + cached.length(), loaded[i]) == cached.buf + cached.length());
        mpdqueuereusefree(reuse);
        mpdfreeentries(loaded);
        mpdfreeentries(cached);
    } else {
        check((unsigned)loaded.length() <= length);
        /* as after the swap: what was cached and not taken over is freed
           as old, the rest with the new queue */
        mpdqueuefreeold(cached, reuse);
        mpdfreeentries(loaded);
    }
}

void listing(mpd_connection *conn, unsigned want)
{
    mpdrawlines r;
    mpdrawlinesopen(r, conn);
    std::string range = "0:" + std::to_string(want);
    if (!mpdrawsend(r, "playlistinfo", range.c_str(), 0)) abort();
    mpdentrydraft *draft = new mpdentrydraft;
    vector<mpdentry *> loaded;
    vector<unsigned> ids;
    unsigned streams = 0, got = 0;
    mpdlistingresult result = mpdrecvrawlisting(r, want, *draft, loaded, ids, streams, got);
    check(result != LISTING_STOPPED);
    check(got <= want && (unsigned)loaded.length() == got && streams <= got);
    checkrecords(loaded, &ids);
    delete draft;
    mpdrawlinesclose(r);
    mpdfreeentries(loaded);
}

void reload(mpd_connection *conn, unsigned length, bool whole)
{
    vector<mpdentry *> loaded;
    vector<unsigned> ids;
    unsigned streams = 0;
    mpdreloadresult result = whole ? mpdqueuereloadwhole(conn, length, loaded)
                                   : mpdqueuereload(conn, length, loaded, ids, streams);
    check(result != RELOAD_STOPPED);
    check((unsigned)loaded.length() <= length);
    checkrecords(loaded, whole ? 0 : &ids);
    mpdfreeentries(loaded);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < HEAD) return 0;
    fuzzsetup();
    unsigned reader = data[0] % 4, flags = data[1], cachedcount = data[2];
    unsigned length = data[3] | (unsigned)data[4] << 8 | (unsigned)data[5] << 16 | (unsigned)data[6] << 24;
    unsigned since = data[7] + 1u;

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) abort();
    std::thread server(serve, pair[1], data + HEAD, size - HEAD);
    const char *welcome = flags & 1 ? "OK MPD 0.19.0" : flags & 16 ? "OK MPD 0.20.0" : "OK MPD 0.23.5";
    mpd_connection *conn = mpd_connection_new_async(mpd_async_new(pair[0]), welcome);
    if (!conn) abort();
    switch (reader) {
    case 0:
        listing(conn, length % 4096 + 1);
        break;
    case 1:
        changes(conn, since, length, cachedcount, flags & 2, flags & 4, flags & 8);
        break;
    default:
        reload(conn, length, reader == 3);
        break;
    }
    mpd_connection_free(conn);
    server.join();
    mpdasyncclear();
    mpdforgetrefusal();
    return 0;
}
