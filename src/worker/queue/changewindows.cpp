#include "changewindows.h"

#include "worker/asyncio.h"
#include "worker/commandqueue.h"
#include "changeread.h"
#include "entrydraft.h"
#include "rawlines.h"

#include <mpd/client.h>
#include <stdio.h>
#include <string.h>

namespace melodeck {

namespace {

/* Positions per change list: a change of every entry of a long queue must
   not come as one answer, which would outgrow the server's output buffer
   (8 MB by default, about 300,000 changes) and cost the connection; and
   windows kept in flight let the server list the next while
   one is read.  At 25 bytes a change, a window is at most 400 KB. */
enum { CHANGES_WINDOW = 1 << 14 };

/* Positions asked for ahead of the one being read: up to eight windows,
   at most 3.3 MB of answers waiting in the server's buffer.  A short
   change (an append to a long queue) is then one round trip, however
   many windows its queue takes, where three windows in flight made the
   empty answers of the front wait on each other. */
enum { CHANGES_INFLIGHT = 8 * CHANGES_WINDOW };

/* Positions past the cached queue, up to this many, come as whole songs
   in the change list itself ("plchanges"): a queue grown by a few holds
   new songs there (an append, the commonest edit), which the list then
   brings with it instead of a fetch after it; songs shifted there by an
   insert are read whole once more, at most this many.  A window of them
   is at most a range of the reload, whatever the queue's length. */
static const unsigned GROWTH_LISTED = QUEUE_BATCH;

/* Windows of whole songs: at most a range of the reload each, as many in
   flight as the reload has, so that what waits in the server's buffer is
   bounded as the reload's is.  When ids of the cache may have been handed
   out again, the whole list comes so: a change of every position then
   costs what a reload of it does. */
static const unsigned SONGS_WINDOW = QUEUE_BATCH;
static const unsigned SONGS_INFLIGHT = PIPELINE_DEPTH * SONGS_WINDOW;

/* mpd reads every request that has come before it answers the first:
   windows sent together are answered together, the first one's lines
   only once the last is listed.  When every position changed (a delete
   at the front, a shuffle), the windows go out one by one, each while
   the server lists the one before (recvwindows).  An answer of fewer
   bytes than this, whole at its first look, says the changes are few:
   the rest go out together, one round trip. */
enum { SHORT_ANSWER = 1 << 12 };

/* The last windows of a list where every position may have changed: the
   span of the last two windows halved, window by window, down to a window
   of at most twice this.  mpd sends out an answer only behind the whole
   one before it, as fast as the client reads that one: after the server
   has listed its last window, there is still the window before it to
   read, 0.6 to 1.1 ms at 16,384 positions (32-bit), where the halved
   windows leave a few hundred microseconds, at a few requests more. */
enum { TAPER_WINDOW = 1 << 10 };

/* The windows of a change list: of CHANGES_WINDOW positions up to
   grown, then of SONGS_WINDOW whole songs to the length (none when grown
   is the length); one of the whole queue without ranges.  A dense list, of a
   queue that did not merely grow, has every window sent one by one
   (recvwindows) and its last ones tapered. */
struct windows {
    unsigned length, grown, window;
    bool ranged, dense;
};

unsigned windowend(const windows &w, unsigned start)
{
    if (start >= w.grown) return w.length - start <= SONGS_WINDOW ? w.length : start + SONGS_WINDOW;
    unsigned rest = w.grown - start;
    if (w.dense && rest <= 2 * w.window) return rest <= 2 * TAPER_WINDOW ? w.grown : start + rest / 2;
    return rest < w.window ? w.grown : start + w.window;
}

bool sendwindow(mpdrawlines &r, const windows &w, const char *version, unsigned start)
{
    if (!w.ranged) return mpdrawsend(r, "plchangesposid", version, 0);
    char range[32];
    snprintf(range, sizeof range, "%u:%u", start, windowend(w, start));
    return mpdrawsend(r, start >= w.grown ? "plchanges" : "plchangesposid", version, range);
}

/* Whether the answer that bytes begin is short, and there whole: its
   OK within the first SHORT_ANSWER bytes. */
bool shortanswer(const char *bytes, unsigned n)
{
    if (n >= 3 && memcmp(bytes, "OK\n", 3) == 0) return true;
    const void *ok = memmem(bytes, n < (unsigned)SHORT_ANSWER ? n : (unsigned)SHORT_ANSWER, "\nOK\n", 4);
    return ok != 0;
}

/* The window at sent, if any is left, and sent past it. */
bool sendahead(mpdrawlines &r, const windows &w, const char *version, unsigned &sent)
{
    if (sent >= w.length) return true;
    if (!sendwindow(r, w, version, sent)) return false;
    sent = windowend(w, sent);
    return true;
}

/* The change list's windows, CHANGES_INFLIGHT positions of them in
   flight, each sent once the one that many before it is read; or, where
   every position may have changed (the queue did not grow by a few),
   the second once the first's answer begins and each later one once the
   answer two before it is read, so that each reaches the server while it
   lists the one before and none waits on the other, until an answer
   comes short (SHORT_ANSWER).  Read to the last OK unless the answer is
   broken or the thread is told to end (the connection is closed then
   anyway).  The ids looked for are looked up after each window, while
   the server lists the next. */
mpdreloadresult recvwindows(mpdrawlines &r, const char *version, const windows &w, mpdentrydraft *draft,
                            changebuild &b)
{
    unsigned length = w.length, sent = 0, changes = 0;
    bool staggered = w.dense;
    if (staggered) {
        if (!sendwindow(r, w, version, 0)) return RELOAD_FAILED;
        sent = windowend(w, 0);
        /* every position may change: the arrays are needed, and reserved
           while the server lists the first window; the awaited positions
           too, every one of them in a shuffle, whose list growing by
           doubling (a copy of it into fresh memory each time) held up the
           reading of a later window by up to 1.2 ms (32-bit, 100,000
           entries), while a move or a delete awaits none and spends the
           reservation in a wait; as much as the new queue's, which a
           length the server merely claims does not raise */
        begin(b);
        b.waiting.reserve(b.fresh.alen);
    }
    for (unsigned start = 0; start < length;) {
        unsigned end = windowend(w, start);
        if (staggered) {
            const char *ahead;
            unsigned n = mpdrawahead(r, ahead);
            if (n == 0) return mpdstopping() ? RELOAD_STOPPED : RELOAD_FAILED;
            if (shortanswer(ahead, n))
                staggered = false;
            else if (sent == end && !sendahead(r, w, version, sent))
                return RELOAD_FAILED;
        }
        unsigned inflight = start >= w.grown ? SONGS_INFLIGHT : (unsigned)CHANGES_INFLIGHT;
        if (!staggered)
            for (; sent < length && sent - start < inflight; sent = windowend(w, sent))
                if (!sendwindow(r, w, version, sent)) return RELOAD_FAILED;
        unsigned pos = 0, id = 0, next = start;
        changeread read;
        if (start >= w.grown) {
            read = recvsongs(r, next, end, changes, length, *draft, b);
        } else {
            while ((read = recvchange(r, pos, id)) == CHANGE_NEXT) {
                /* The whole list names the queue as it is now, which may
                   have grown since the status: it changed again under the
                   refresh, the rest of the answer is let go. */
                if (!w.ranged && pos >= end && pos >= next) return mpdrawskip(r) ? RELOAD_SHORT : RELOAD_FAILED;
                /* A server lists each changed position of the range once,
                   in order; anything else is a broken answer. */
                if (const char *why = misplaced(pos, next, end, length)) {
                    mpdasyncfail(why);
                    return RELOAD_FAILED;
                }
                ++changes;
                if (changes % ACK_CHANGES == 0 && mpdstopping()) return RELOAD_STOPPED;
                next = pos + 1;
                place(b, pos, id);
            }
        }
        if (mpdstopping()) return RELOAD_STOPPED;
        if (read == CHANGE_BROKEN) {
            /* A refusal (a server that does not know the request) leaves
               the connection fine once the windows asked for behind it are
               answered too: the queue is loaded another way, and the
               refusal is no error to tell. */
            if (!r.refused) return RELOAD_FAILED;
            int inflight = 0;
            for (start = end; start < sent; start = windowend(w, start)) inflight++;
            return mpdrawdropinflight(r, inflight) ? RELOAD_REFUSED : RELOAD_FAILED;
        }
        start = end;
        /* the one after next, which reaches the server while it lists the
           next: answered on its own, right after it */
        if (staggered && !sendahead(r, w, version, sent)) return RELOAD_FAILED;
        if (start < length) lookup(b, false);
    }
    return RELOAD_DONE;
}

/* The range form of the change list came with protocol 0.20; a server
   older than that (Mopidy speaks 0.19) takes only the whole list. */
bool rangedchanges(mpd_connection *conn)
{
    const unsigned *v = mpd_connection_get_server_version(conn);
    return v[0] > 0 || v[1] >= 20;
}

}

mpdreloadresult recvchanges(mpd_connection *conn, unsigned since, unsigned length, bool idsreused, changebuild &b)
{
    if (length >= QUEUE_LENGTH_BROKEN) {
        mpdasyncfail("a queue length out of range");
        return RELOAD_FAILED;
    }
    if (length == 0) return RELOAD_DONE;
    if (mpdstopping()) return RELOAD_STOPPED;
    char version[16];
    snprintf(version, sizeof version, "%u", since);
    windows w = {length, length, length, rangedchanges(conn), false};
    if (w.ranged) {
        w.window = CHANGES_WINDOW;
        unsigned cached = (unsigned)b.cached.length();
        if (idsreused)
            w.grown = 0;
        else if (length > cached && length - cached <= GROWTH_LISTED)
            w.grown = cached;
        w.dense = w.grown == length && length > w.window;
    }
    /* the list alone says which positions changed: what it reports is
       fetched, by id from the server, which knows whose it is now */
    if (idsreused && !w.ranged) b.refetch = true;
    b.listed = w.grown;
    mpdentrydraft *draft = w.grown < length ? new mpdentrydraft : 0;
    mpdrawlines r;
    mpdrawlinesopen(r, conn);
    mpdreloadresult result = recvwindows(r, version, w, draft, b);
    mpdrawlinesclose(r);
    delete draft;
    if (result == RELOAD_DONE) placelisted(b, length);
    return result;
}

}
