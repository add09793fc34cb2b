#include "queuereload.h"

#include "commandqueue.h"
#include "connect.h"
#include "entrydraft.h"
#include "recvlisting.h"

#include <mpd/async.h>
#include <mpd/client.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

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

/* The requests of a reload kept ahead of the answer being read: the server
   lists the next ranges while the plug-in parses one, rather than waiting
   for each request after the last answer.  libmpdclient accepts a request
   only once the last answer is read, so the ranges ahead go out through
   its asynchronous layer, and every later request sent through the
   connection receives, in order, the answer to the oldest one still
   unread: each answer is songs and OK (or an error), whichever request it
   belongs to, and the reload knows which range comes.  Once the ranges run
   out, a "ping" stands in for each request still owed; their answers, OK,
   are read at the end from the asynchronous layer, and the connection is
   as if the requests had gone one by one. */
struct pipeline {
    mpd_connection *conn;
    unsigned length;
    unsigned sent;  /* ranges asked for: the first sent positions */
    unsigned pings; /* answers owed to the stand-ins, after every range's */
};

/* The next range, through libmpdclient's asynchronous layer; written out
   at once. */
bool sendahead(pipeline &p)
{
    unsigned end = p.length - p.sent < QUEUE_BATCH ? p.length : p.sent + QUEUE_BATCH;
    char range[32];
    snprintf(range, sizeof range, "%u:%u", p.sent, end);
    mpd_async *async = mpd_connection_get_async(p.conn);
    if (!mpd_async_send_command(async, "playlistinfo", range, (const char *)0)) return false;
    p.sent = end;
    return mpd_async_io(async, MPD_ASYNC_EVENT_WRITE);
}

/* The request through the connection that lets it read the next answer:
   the next range, or a stand-in once none is left. */
bool sendnext(pipeline &p)
{
    if (p.sent < p.length) {
        unsigned end = p.length - p.sent < QUEUE_BATCH ? p.length : p.sent + QUEUE_BATCH;
        if (!mpd_send_list_queue_range_meta(p.conn, p.sent, end)) return false;
        p.sent = end;
        return true;
    }
    p.pings++;
    return mpd_send_command(p.conn, "ping", (const char *)0);
}

/* One OK line from the asynchronous layer, waiting for it as the
   connection would (deinit's cut of the socket ends the wait). */
bool recvok(mpd_connection *conn)
{
    mpd_async *async = mpd_connection_get_async(conn);
    for (;;) {
        if (char *line = mpd_async_recv_line(async)) return strcmp(line, "OK") == 0;
        if (mpd_async_get_error(async) != MPD_ERROR_SUCCESS) return false;
        pollfd in = {mpd_async_get_fd(async), POLLIN, 0};
        if (poll(&in, 1, MPD_TIMEOUT_MS) <= 0 || !mpd_async_io(async, MPD_ASYNC_EVENT_READ)) return false;
    }
}

/* After a short range: the answers still owed to ranges asked for behind
   it (a refusal of a start past the new end, or songs) are read and let
   go, each through a stand-in; then the stand-ins' own. */
mpdreloadresult drain(pipeline &p, unsigned read, mpdreloadresult result)
{
    for (; read < p.sent && result == RELOAD_SHORT; read += QUEUE_BATCH) {
        p.pings++;
        if (!mpd_send_command(p.conn, "ping", (const char *)0) ||
            (!mpd_response_finish(p.conn) && !mpdlistinggone(p.conn)))
            result = RELOAD_FAILED;
    }
    return result;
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

    pipeline p = {conn, length, 0, 0};
    if (!sendnext(p)) return RELOAD_FAILED;
    for (unsigned k = 1; k < QUEUE_PIPELINE && p.sent < length; k++)
        if (!sendahead(p)) return RELOAD_FAILED;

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
        if (result == RELOAD_SHORT)
            result = drain(p, start, result);
        else if (result == RELOAD_DONE && start < length && !sendnext(p))
            result = RELOAD_FAILED;
    }
    delete draft;
    /* What the stand-ins owe comes last; a reload that failed or stopped
       leaves the connection to be closed anyway. */
    for (; p.pings > 0 && (result == RELOAD_DONE || result == RELOAD_SHORT); p.pings--)
        if (!recvok(conn)) result = RELOAD_FAILED;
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
