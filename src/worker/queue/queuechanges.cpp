#include "queuechanges.h"

#include "worker/asyncio.h"
#include "worker/commandqueue.h"
#include "entrydraft.h"
#include "idindex.h"
#include "worker/heldrefusal.h"
#include "rawlines.h"
#include "recvlisting.h"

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

/* Changes between two looks at the run flag: a change costs a fraction of
   a microsecond, so deinit still never waits for a long list. */
enum { ACK_CHANGES = 256 };

/* Ids not found near their old place: up to this many are looked for in
   one pass over the cache, more through an index of it, which costs more
   than that pass at 100,000 entries. */
enum { FEW_LOOKUPS = 8 };

/* Lookups through the index taken at once, their records fetched from
   memory together. */
enum { LOOKUP_BATCH = 32 };

struct changebuild {
    const vector<mpdentry *> &cached;
    const unsigned *ids;        /* of cached */
    vector<mpdentry *> &fresh;  /* the new queue, null where an entry is awaited */
    vector<unsigned> &freshids; /* its ids, the awaited ones' included */
    vector<unsigned> &origin;   /* per position of fresh: cached position + 1, or 0 */
    vector<mpdawaited> &waiting; /* in position order */
    unsigned char *kept;        /* per cached entry: fresh holds it; null until begun */
    unsigned length;            /* of the new queue */
    int taken;                  /* cached entries fresh holds */
    int delta;                  /* new position - cached position of the last id found moved */
    int looked;                 /* awaited positions looked for in the cache already */
    int lookups;                /* of them, those that may be there elsewhere */
    int unfilled;               /* awaited positions still without their entry */
    int fetched;                /* awaited positions filled by a fetch */
    unsigned listed;            /* positions from here on came whole with the change list */
    mpdidindex index;           /* of the cache, once lookups are many */
    bool indexed;
    bool begun;                 /* the new queue's arrays are reserved */
    bool appending;             /* fresh holds only the songs past the cache, which stands */
    bool holed;                 /* a position nothing fills: fresh ends before it */
    bool refetch;               /* every reported entry is fetched, none taken over */
    bool streams;               /* cached holds streams */
    /* Of waiting, by index, in position order: the positions never to be
       looked for, and those looked for in vain.  Merged, what the fetch
       asks for: a shuffle awaits 100,000 positions and fetches the few
       that stayed in place, so nothing after the lookups goes over them
       all. */
    vector<int> inplace, missed, tofetch;
};

/* Whether the cached entry at from may stand for its id at another
   position.  The server changes a song's tags only for a stream (addtagid,
   cleartagid) or through a library update; a move reported beside such a
   change would otherwise keep the old tags for ever. */
bool reusable(const changebuild &b, int from)
{
    /* a cache without streams needs no look into the records, strewn over
       the heap: a shuffle moves every one */
    return !b.refetch && !(b.streams && mpdentryisstream(*b.cached[from]));
}

void take(changebuild &b, int from)
{
    b.fresh.add(b.cached[from]);
    b.freshids.add(b.ids[from]);
    b.origin.add((unsigned)from + 1);
    b.kept[from] = 1;
    b.taken++;
}

void await(changebuild &b, unsigned pos, unsigned id, bool lookup)
{
    b.unfilled++;
    b.fresh.add(0);
    b.freshids.add(id);
    b.origin.add(0);
    if (!lookup) b.inplace.add(b.waiting.length());
    b.waiting.add(mpdawaited{pos, id, lookup});
}

/* The new queue's arrays, reserved at the first entry placed: a queue that
   only grew needs none (appending). */
void begin(changebuild &b)
{
    if (b.begun) return;
    b.begun = true;
    int room = b.cached.length() + QUEUE_RESERVE_MAX;
    b.fresh.reserve(b.length < (unsigned)room ? (int)b.length : room);
    b.freshids.reserve(b.fresh.alen);
    b.origin.reserve(b.fresh.alen);
    b.kept = new unsigned char[b.cached.length() + 1]();
}

/* Positions up to pos that the change list passed over are unchanged: the
   cached entry at each, unless the cache has none there or gave it to
   another position already, which only a queue changed again (or a broken
   server) produces. */
void fillto(changebuild &b, unsigned pos)
{
    begin(b);
    if (b.holed || (unsigned)b.fresh.length() >= pos) return;
    int from = b.fresh.length(), until = (int)pos < b.cached.length() ? (int)pos : b.cached.length();
    /* up to the first cached entry given away: after a one-song edit this
       is all the cache, copied in whole runs */
    const void *given = from < until ? memchr(b.kept + from, 1, (size_t)(until - from)) : 0;
    int to = given ? (int)((const unsigned char *)given - b.kept) : until;
    if (to > from) {
        int n = to - from;
        b.fresh.reserve(n);
        b.freshids.reserve(n);
        b.origin.reserve(n);
        memcpy(b.fresh.buf + b.fresh.ulen, b.cached.buf + from, sizeof(mpdentry *) * (size_t)n);
        memcpy(b.freshids.buf + b.freshids.ulen, b.ids + from, sizeof(unsigned) * (size_t)n);
        unsigned *origin = b.origin.buf + b.origin.ulen;
        for (int i = 0; i < n; i++) origin[i] = (unsigned)(from + i) + 1;
        memset(b.kept + from, 1, (size_t)n);
        b.fresh.ulen += n;
        b.freshids.ulen += n;
        b.origin.ulen += n;
        b.taken += n;
    }
    if ((unsigned)to < pos) b.holed = true;
}

/* The cached position of id close to pos: where the last one was found
   (a delete or an insert shifts a whole run alike), or one step either
   side; -1 when not there. */
int nearby(changebuild &b, unsigned pos, unsigned id)
{
    const int steps[] = {b.delta, 1, -1};
    for (int d : steps) {
        long from = (long)pos - d;
        if (d == 0 || from < 0 || from >= b.cached.length()) continue;
        if (!b.kept[from] && b.ids[from] == id) {
            b.delta = d;
            return (int)from;
        }
    }
    return -1;
}

void place(changebuild &b, unsigned pos, unsigned id)
{
    fillto(b, pos);
    if (b.holed) return;
    if (pos < (unsigned)b.cached.length() && b.ids[pos] == id) {
        await(b, pos, id, false); /* changed in place */
        return;
    }
    int from = nearby(b, pos, id);
    if (from >= 0 && reusable(b, from))
        take(b, from);
    else
        await(b, pos, id, from < 0 && !b.refetch);
}

enum changeread { CHANGE_NEXT, CHANGE_END, CHANGE_BROKEN };

/* A position or an id: up to ten decimal digits from p on, before end,
   that fit an unsigned (atoi, which takes anything, costs more than the
   rest of a change together); p is left past them.  False when there is
   no digit or the value is past 32 bits. */
bool readdigits(const char *&p, const char *end, unsigned &n)
{
    unsigned long long v = 0;
    const char *first = p;
    for (; p < end && *p >= '0' && *p <= '9' && p - first < 10; p++) v = v * 10 + (unsigned)(*p - '0');
    n = (unsigned)v;
    return p > first && v <= 0xFFFFFFFFull;
}

/* The same of a whole value. */
bool readnumber(const char *text, unsigned &n)
{
    const char *p = text;
    return readdigits(p, text + strlen(text), n) && !*p;
}

/* Whether line begins with prefix, a name and its ": "; value then
   follows it.  Compared byte by byte where the compiler sees both: the
   change list's lines are too short for strcmp's call to pay. */
template <size_t N> bool named(const char *line, const char (&prefix)[N], const char *&value)
{
    for (size_t i = 0; i + 1 < N; i++)
        if (line[i] != prefix[i]) return false;
    value = line + N - 1;
    return true;
}

/* The same of a value ended by a newline before end, which p is left
   past; false (p anywhere) for anything else. */
bool scannumber(const char *&p, const char *end, unsigned &n)
{
    if (!readdigits(p, end, n) || p == end || *p != '\n') return false;
    p++;
    return true;
}

/* A change as mpd writes it, "cpos: N" and "Id: M", whole in the buffer:
   read in one pass over it and taken; false, nothing taken, for anything
   else (another line, a pair cut by the buffer's end), which the reading
   line by line then takes. */
bool scanchange(mpdrawlines &r, unsigned &pos, unsigned &id)
{
    const char *p = r.buf + r.head, *end = r.buf + r.tail;
    static const char cpos[] = "cpos: ", idname[] = "Id: ";
    if (end - p < (long)(sizeof cpos + sizeof idname) || memcmp(p, cpos, sizeof cpos - 1) != 0) return false;
    p += sizeof cpos - 1;
    unsigned at, of;
    if (!scannumber(p, end, at) || end - p < (long)sizeof idname || memcmp(p, idname, sizeof idname - 1) != 0)
        return false;
    p += sizeof idname - 1;
    if (!scannumber(p, end, of)) return false;
    r.head = (unsigned)(p - r.buf);
    r.refused = false;
    pos = at;
    id = of;
    return true;
}

/* A broken change list, said why for the thread's error line. */
changeread malformed(const char *why)
{
    mpdasyncfail(why);
    return CHANGE_BROKEN;
}

/* Why a change's position cannot stand where it came, or 0 when it can:
   a server lists each changed position of the range asked for once, in
   order, within the queue's length. */
const char *misplaced(unsigned pos, unsigned next, unsigned end, unsigned length)
{
    if (pos >= length) return "a change list past the queue's end";
    if (pos < next) return "a change list out of order";
    if (pos >= end) return "a change list outside the range asked for";
    return 0;
}

/* The next "cpos"/"Id" pair of a change list, read by the plug-in itself:
   libmpdclient's mpd_recv_queue_change_brief hands the library a null pair
   when a position comes without its id, and the library's assertion then
   ends the game.  Lines of other names are passed over, as the library
   does; a line that is no pair, or an error, is a broken answer. */
changeread recvchange(mpdrawlines &r, unsigned &pos, unsigned &id)
{
    if (scanchange(r, pos, id)) return CHANGE_NEXT;
    bool haspos = false;
    while (char *line = mpdrawline(r)) {
        const char *value;
        if (named(line, "cpos: ", value)) {
            if (haspos) return malformed("a change list's position without its id");
            if (!readnumber(value, pos)) return malformed("a malformed position in a change list");
            haspos = true;
        } else if (named(line, "Id: ", value)) {
            if (!haspos) return malformed("a change list's id without its position");
            return readnumber(value, id) ? CHANGE_NEXT : malformed("a malformed id in a change list");
        } else if (mpdrawisok(line)) {
            return haspos ? malformed("a change list's position without its id") : CHANGE_END;
        } else if (!mpdrawpair(line, value)) {
            return malformed("Failed to parse MPD response");
        }
    }
    /* the connection's end, or a refusal: mpdrawline said which */
    return CHANGE_BROKEN;
}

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

/* Before a song listed whole at pos: the positions up to it filled, or,
   when nothing changed below the cached queue and the song is the first
   past it, the cached queue left as it stands and only the songs past it
   gathered (an append, the commonest edit, then costs what it brings, not
   a copy of the queue).  The songs past it must then follow each other. */
void placelisted(changebuild &b, unsigned pos)
{
    if (!b.begun && !b.appending && pos == (unsigned)b.cached.length()) b.appending = true;
    if (!b.appending)
        fillto(b, pos);
    else if (pos != (unsigned)(b.cached.length() + b.fresh.length()))
        b.holed = true;
}

/* The positions start to end of a change list of whole songs, each
   placed as it comes: a song begins with its "file" line and names its
   position ("Pos") and id ("Id"); one without either, or out of order,
   is a broken answer. */
changeread recvsongs(mpdrawlines &r, unsigned &next, unsigned end, unsigned &changes, unsigned length,
                     mpdentrydraft &draft, changebuild &b)
{
    bool insong = false, haspos = false, hasid = false;
    unsigned pos = 0;
    for (;;) {
        char *line = mpdrawline(r);
        if (!line) return CHANGE_BROKEN;
        bool ok = mpdrawisok(line);
        const char *value = 0;
        if (!ok && !mpdrawpair(line, value)) return malformed("Failed to parse MPD response");
        if (ok || strcmp(line, "file") == 0) {
            if (insong) {
                if (!haspos) return malformed("a change list's song without its position");
                if (!hasid) return malformed("a change list's song without its id");
                if (const char *why = misplaced(pos, next, end, length)) return malformed(why);
                /* in order within the length: never more than it */
                ++changes;
                if (changes % ACK_CHANGES == 0 && mpdstopping()) return CHANGE_END;
                next = pos + 1;
                placelisted(b, pos);
                mpdentry *entry = mpddraftfinish(draft);
                if (b.holed) {
                    mpdentryfree(entry);
                } else {
                    b.fresh.add(entry);
                    b.freshids.add(entry->id);
                    b.origin.add(0);
                }
            }
            if (ok) return CHANGE_END;
            mpddraftbegin(draft);
            insong = true;
            haspos = hasid = false;
        }
        if (!insong) continue;
        const mpd_pair pair = {line, value};
        if (strcmp(line, "Pos") == 0)
            haspos = readnumber(pair.value, pos);
        else if (strcmp(line, "Id") == 0)
            hasid = true;
        mpddraftfeed(draft, &pair);
    }
}

void takeover(changebuild &b, const mpdawaited &w, int from)
{
    /* freshids holds the id already: the awaited one */
    b.fresh[(int)w.pos] = b.cached[from];
    b.unfilled--;
    b.origin[(int)w.pos] = (unsigned)from + 1;
    b.kept[from] = 1;
    b.taken++;
}

/* The awaited ids not looked for yet that were found nowhere near their
   old place, in the whole cache: while they are few (a song moved from
   the end to the front, two swapped) in a pass over it, once more come
   (a shuffle moves every one) through an index of it, built once.  Called
   after each window of the change list (last false), so that many are
   looked for while the server lists the next, and once after the last. */
void lookup(changebuild &b, bool last)
{
    /* a pass for a few is left to the end, where it is one */
    if (!last && !b.indexed && b.lookups + (b.waiting.length() - b.looked) <= FEW_LOOKUPS) return;
    int first = b.looked;
    b.looked = b.waiting.length();
    /* every cached entry placed already (an append): none to find */
    if (b.taken == b.cached.length()) {
        for (int i = first; i < b.waiting.length(); i++)
            if (b.waiting[i].lookup) b.missed.add(i);
        return;
    }
    int few[FEW_LOOKUPS], lookups = 0;
    for (int i = first; i < b.waiting.length(); i++)
        if (b.waiting[i].lookup && lookups++ < FEW_LOOKUPS) few[lookups - 1] = i;
    if (lookups == 0) return;
    b.lookups += lookups;
    if (!b.indexed && b.lookups <= FEW_LOOKUPS) {
        /* a bit per id looked for, by its low bits: most of the cache's
           ids are passed over at one test */
        unsigned long long sought = 0;
        for (int k = 0; k < lookups; k++) sought |= 1ull << (b.waiting[few[k]].id & 63);
        for (int from = 0; from < b.cached.length(); from++) {
            unsigned id = b.ids[from];
            if (!(sought >> (id & 63) & 1)) continue;
            for (int k = 0; k < lookups; k++) {
                const mpdawaited &w = b.waiting[few[k]];
                if (w.id == id && !b.kept[from] && !b.fresh[(int)w.pos] && reusable(b, from)) takeover(b, w, from);
            }
        }
        for (int k = 0; k < lookups; k++)
            if (!b.fresh[(int)b.waiting[few[k]].pos]) b.missed.add(few[k]);
        return;
    }
    if (!b.indexed) {
        /* of the entries not placed yet: a lookup need not look at the
           marks, but for an entry placed after the index was built,
           which only a queue changed between two windows brings */
        mpdidindexbuild(b.index, b.ids, b.cached.length(), b.kept);
        b.indexed = true;
    }
    /* A shuffle's lookups land all over the cache: taken a batch at a
       time, each batch's records asked for from memory before the first
       is used, so that their misses overlap. */
    int found[LOOKUP_BATCH];
    for (int i = first; i < b.waiting.length(); i += LOOKUP_BATCH) {
        int n = b.waiting.length() - i < LOOKUP_BATCH ? b.waiting.length() - i : LOOKUP_BATCH;
        for (int k = 0; k < n; k++) {
            const mpdawaited &w = b.waiting[i + k];
            found[k] = w.lookup ? mpdidindextake(b.index, w.id) : -1;
            if (found[k] >= 0) {
                __builtin_prefetch(&b.cached[found[k]]);
                __builtin_prefetch(&b.kept[found[k]]);
            }
        }
        for (int k = 0; k < n; k++) {
            const mpdawaited &w = b.waiting[i + k];
            int from = found[k];
            if (from >= 0 && !b.kept[from] && reusable(b, from))
                takeover(b, w, from);
            else if (w.lookup)
                b.missed.add(i + k);
        }
    }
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
            for (start = end; start < sent; start = windowend(w, start))
                if (!mpdrawskip(r)) return RELOAD_FAILED;
            mpdforgetrefusal();
            return RELOAD_REFUSED;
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

/* idsreused: no position's entry is taken from the cache by its id. */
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

/* tofetch: inplace and missed merged, in position order. */
void mergefetches(changebuild &b)
{
    b.tofetch.reserve(b.inplace.length() + b.missed.length());
    int i = 0, j = 0;
    while (i < b.inplace.length() || j < b.missed.length()) {
        bool first = j == b.missed.length() || (i < b.inplace.length() && b.inplace[i] < b.missed[j]);
        b.tofetch.add(first ? b.inplace[i++] : b.missed[j++]);
    }
}

/* A request of the fetch: the positions of tofetch[from] to tofetch[to -
   1], which follow each other; one alone by id, more by range. */
struct fetchrun {
    int from, to;
};

unsigned runstart(const changebuild &b, const fetchrun &run)
{
    return b.waiting[b.tofetch[run.from]].pos;
}

void fetchruns(const changebuild &b, vector<fetchrun> &runs)
{
    for (int i = 0; i < b.tofetch.length();) {
        unsigned first = b.waiting[b.tofetch[i]].pos;
        int j = i + 1;
        while (j < b.tofetch.length() && (unsigned)(j - i) < QUEUE_BATCH &&
               b.waiting[b.tofetch[j]].pos == first + (unsigned)(j - i))
            j++;
        runs.add(fetchrun{i, j});
        i = j;
    }
}

bool sendrun(mpdrawlines &r, const changebuild &b, const fetchrun &run)
{
    char text[32];
    unsigned first = runstart(b, run), want = (unsigned)(run.to - run.from);
    if (want == 1) {
        snprintf(text, sizeof text, "%u", b.waiting[b.tofetch[run.from]].id);
        return mpdrawsend(r, "playlistid", text, 0);
    }
    snprintf(text, sizeof text, "%u:%u", first, first + want);
    return mpdrawsend(r, "playlistinfo", text, 0);
}

/* The entries still awaited, from the server, read straight from the
   socket: PIPELINE_DEPTH requests in flight, so that the few entries a
   shuffle leaves in place cost one round trip, not one each.  An answer
   that ends the fetch early (a song gone, a refusal) has those of the
   requests behind it read and let go. */
mpdreloadresult fetch(mpd_connection *conn, changebuild &b)
{
    mergefetches(b);
    if (b.tofetch.empty()) return RELOAD_DONE;
    vector<fetchrun> runs;
    fetchruns(b, runs);
    mpdrawlines r;
    mpdrawlinesopen(r, conn);
    mpdentrydraft *draft = new mpdentrydraft;
    vector<mpdentry *> got;
    vector<unsigned> gotids;
    unsigned gotstreams = 0;
    mpdreloadresult result = RELOAD_DONE;
    int sent = 0, read = 0;
    for (; sent < runs.length() && sent < PIPELINE_DEPTH && result == RELOAD_DONE; sent++)
        if (!sendrun(r, b, runs[sent])) result = RELOAD_FAILED;
    while (result == RELOAD_DONE && read < runs.length()) {
        if (mpdstopping()) {
            result = RELOAD_STOPPED;
            break;
        }
        const fetchrun &run = runs[read++];
        unsigned first = runstart(b, run), want = (unsigned)(run.to - run.from), n;
        mpdlistingresult listing = mpdrecvrawlisting(r, want, *draft, got, gotids, gotstreams, n);
        b.unfilled -= got.length();
        b.fetched += got.length();
        for (int k = 0; k < got.length(); k++) {
            b.fresh[(int)first + k] = got[k];
            b.freshids[(int)first + k] = gotids[k];
        }
        got.ulen = 0;
        gotids.ulen = 0;
        result = mpdrawreloadoutcome(r, listing, n, want);
        if (result == RELOAD_DONE && sent < runs.length() && !sendrun(r, b, runs[sent++])) result = RELOAD_FAILED;
    }
    if (result == RELOAD_SHORT || result == RELOAD_REFUSED) {
        for (; read < sent; read++)
            if (!mpdrawskip(r)) {
                result = RELOAD_FAILED;
                break;
            }
        mpdforgetrefusal();
    }
    mpdrawlinesclose(r);
    delete draft;
    return result;
}

/* fresh cut to its first filled positions; what stood behind goes back to
   the cache or is freed. */
void cutto(changebuild &b, int filled)
{
    while (b.fresh.length() > filled) {
        mpdentry *entry = b.fresh.pop();
        b.freshids.pop();
        unsigned from = b.origin.pop();
        if (from) {
            b.kept[from - 1] = 0;
            b.taken--;
        } else if (entry) {
            mpdentryfree(entry);
        }
    }
}

/* fresh up to its first position without an entry (only an awaited one
   can be). */
bool cuttofilled(changebuild &b)
{
    if (b.unfilled == 0) return false;
    int filled = b.fresh.length();
    for (int i = 0; i < b.waiting.length() && filled == b.fresh.length(); i++) {
        int pos = (int)b.waiting[i].pos;
        if (pos < b.fresh.length() && !b.fresh[pos]) filled = pos;
    }
    if (filled == b.fresh.length()) return false;
    cutto(b, filled);
    return true;
}

/* The streams of the new queue.  What was taken over from a cache without
   streams is none: then only the entries that came from the server, the
   fetched ones and the songs listed whole, are looked at. */
unsigned countstreams(const changebuild &b)
{
    unsigned n = 0;
    int length = b.fresh.length();
    if (b.streams || b.appending) {
        for (int pos = 0; pos < length; pos++)
            if (mpdentryisstream(*b.fresh[pos])) n++;
        return n;
    }
    /* what is awaited was taken over or fetched */
    for (int k = 0; b.fetched > 0 && k < b.tofetch.length(); k++) {
        int pos = (int)b.waiting[b.tofetch[k]].pos;
        if (pos < length && !b.origin[pos] && mpdentryisstream(*b.fresh[pos])) n++;
    }
    for (unsigned pos = b.listed; pos < (unsigned)length; pos++)
        if (!b.origin[(int)pos] && mpdentryisstream(*b.fresh[(int)pos])) n++;
    return n;
}

}

mpdreloadresult mpdqueuechanges(mpd_connection *conn, unsigned since, unsigned length,
                                const vector<mpdentry *> &cached, const vector<unsigned> &cachedids,
                                vector<mpdentry *> &loaded, vector<unsigned> &loadedids, mpdqueuereuse &reuse,
                                bool refetch, bool idsreused, unsigned &streams)
{
    while (!loadedids.empty()) loadedids.pop();
    changebuild b = {cached, cachedids.buf, loaded, loadedids, reuse.origin, reuse.waiting, 0, length, 0, 0, 0, 0, 0,
                     0, length, {}, false, false, false, false, refetch, streams > 0, {}, {}, {}};

    mpdreloadresult result = recvchanges(conn, since, length, idsreused, b);
    if (result == RELOAD_DONE) {
        lookup(b, true);
        result = fetch(conn, b);
    }
    /* a long queue's index is freed after the swap, with the marks */
    reuse.index = b.index;
    /* A refusal leaves nothing: the queue is loaded another way. */
    if (result == RELOAD_REFUSED) cutto(b, 0);
    bool cut = cuttofilled(b);
    if (result == RELOAD_DONE && (cut || b.holed)) result = RELOAD_SHORT;
    reuse.kept = b.kept;
    reuse.appended = b.appending && result != RELOAD_REFUSED;
    streams = reuse.appended ? streams + countstreams(b) : countstreams(b);
    return result;
}

void mpdqueueids(const vector<mpdentry *> &entries, vector<unsigned> &ids)
{
    while (!ids.empty()) ids.pop();
    ids.reserve(entries.length());
    for (int pos = 0; pos < entries.length(); pos++) ids.add(entries[pos]->id);
}

void mpdqueuefreeold(vector<mpdentry *> &old, mpdqueuereuse &reuse)
{
    int n = old.length();
    if (!reuse.kept) {
        for (int i = 0; i < n; i++) mpdentryfree(old[i]);
    } else {
        /* by runs: after a small edit nearly every entry is kept */
        const unsigned char *kept = reuse.kept;
        for (int i = 0; i < n; i++) {
            const void *next = memchr(kept + i, 0, (size_t)(n - i));
            if (!next) break;
            i = (int)((const unsigned char *)next - kept);
            mpdentryfree(old[i]);
        }
    }
    old.ulen = 0;
    mpdqueuereusefree(reuse);
}

void mpdqueuereusefree(mpdqueuereuse &reuse)
{
    delete[] reuse.kept;
    reuse.kept = 0;
    mpdidindexfree(reuse.index);
    vector<unsigned> origin;
    vector<mpdawaited> waiting;
    origin.swap(reuse.origin);
    waiting.swap(reuse.waiting);
}

}
