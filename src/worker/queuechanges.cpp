#include "queuechanges.h"

#include "commandqueue.h"
#include "entrydraft.h"
#include "idindex.h"
#include "recvlisting.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

namespace {

/* Positions per change list: a change of every entry of a long queue must
   not come as one answer, which would outgrow the server's output buffer
   (8 MB by default, about 300,000 changes) and cost the connection; at
   25 bytes a change, a window is at most 3.3 MB. */
enum { CHANGES_WINDOW = 1 << 17 };

/* Changes between two pushed acknowledgements (recvlisting.h) and two
   looks at the run flag: a change costs a fraction of a microsecond, so
   deinit still never waits for a long list. */
enum { ACK_CHANGES = 256 };

/* Ids not found near their old place: up to this many are looked for in
   one pass over the cache, more through an index of it, which costs more
   than that pass at 100,000 entries. */
enum { FEW_LOOKUPS = 8 };

/* A position of the new queue still without its entry. */
struct awaited {
    unsigned pos;
    unsigned id;
    bool lookup; /* the id may still be in the cache, elsewhere */
};

struct changebuild {
    const vector<mpdentry *> &cached;
    const unsigned *ids;        /* of cached */
    vector<mpdentry *> &fresh;  /* the new queue, null where an entry is awaited */
    vector<unsigned> origin;    /* per position of fresh: cached position + 1, or 0 */
    vector<awaited> waiting;    /* in position order */
    unsigned char *kept;        /* per cached entry: fresh holds it */
    int delta;                  /* new position - cached position of the last id found moved */
    bool holed;                 /* a position nothing fills: fresh ends before it */
    bool refetch;               /* every reported entry is fetched, none taken over */
};

/* Whether the cached entry at from may stand for its id at another
   position.  The server changes a song's tags only for a stream (addtagid,
   cleartagid) or through a library update; a move reported beside such a
   change would otherwise keep the old tags for ever. */
bool reusable(const changebuild &b, int from)
{
    return !b.refetch && !mpdentryisstream(*b.cached[from]);
}

void take(changebuild &b, int from)
{
    b.fresh.add(b.cached[from]);
    b.origin.add((unsigned)from + 1);
    b.kept[from] = 1;
}

void await(changebuild &b, unsigned pos, unsigned id, bool lookup)
{
    b.fresh.add(0);
    b.origin.add(0);
    b.waiting.add(awaited{pos, id, lookup});
}

/* Positions up to pos that the change list passed over are unchanged: the
   cached entry at each, unless the cache has none there or gave it to
   another position already, which only a queue changed again (or a broken
   server) produces. */
void fillto(changebuild &b, unsigned pos)
{
    if (b.holed || (unsigned)b.fresh.length() >= pos) return;
    /* a tight loop: after a one-song edit this is all the cache */
    int from = b.fresh.length(), until = (int)pos < b.cached.length() ? (int)pos : b.cached.length();
    b.fresh.reserve(until - from);
    b.origin.reserve(until - from);
    while (from < until && !b.kept[from]) {
        b.fresh.buf[b.fresh.ulen++] = b.cached.buf[from];
        b.origin.buf[b.origin.ulen++] = (unsigned)from + 1;
        b.kept[from++] = 1;
    }
    if ((unsigned)from < pos) b.holed = true;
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

/* A position or an id: decimal digits that fit an unsigned (atoi, which
   takes anything, costs more than the rest of a change together). */
bool readnumber(const char *text, unsigned &n)
{
    unsigned long long v = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9' && p - text < 10; p++) v = v * 10 + (unsigned)(*p - '0');
    n = (unsigned)v;
    return p > text && !*p && v <= 0xFFFFFFFFull;
}

/* The next "cpos"/"Id" pair of a change list.  Read here rather than with
   mpd_recv_queue_change_brief, which a position without its id makes
   return a null pair to the library, whose assertion then ends the
   game. */
changeread recvchange(mpd_connection *conn, unsigned &pos, unsigned &id)
{
    bool haspos = false;
    while (mpd_pair *pair = mpd_recv_pair(conn)) {
        changeread read = CHANGE_END;
        if (strcmp(pair->name, "cpos") == 0) {
            if (haspos || !readnumber(pair->value, pos)) read = CHANGE_BROKEN;
            haspos = true;
        } else if (strcmp(pair->name, "Id") == 0) {
            read = haspos && readnumber(pair->value, id) ? CHANGE_NEXT : CHANGE_BROKEN;
        }
        mpd_return_pair(conn, pair);
        if (read != CHANGE_END) return read;
    }
    return haspos ? CHANGE_BROKEN : CHANGE_END;
}

/* The range form of the change list came with protocol 0.20; a server
   older than that (Mopidy speaks 0.19) takes only the whole list. */
bool rangedchanges(mpd_connection *conn)
{
    const unsigned *v = mpd_connection_get_server_version(conn);
    return v[0] > 0 || v[1] >= 20;
}

/* A failed request: refused by a server that stays fine, or the
   connection's loss. */
mpdreloadresult failure(mpd_connection *conn)
{
    return mpdlistingrefused(conn) ? RELOAD_REFUSED : RELOAD_FAILED;
}

mpdreloadresult recvchanges(mpd_connection *conn, unsigned since, unsigned length, changebuild &b)
{
    if (length >= QUEUE_LENGTH_BROKEN) return RELOAD_FAILED;
    bool ranged = rangedchanges(conn);
    unsigned window = ranged ? (unsigned)CHANGES_WINDOW : length;
    unsigned changes = 0;
    for (unsigned start = 0; start < length; start += window) {
        unsigned end = length - start < window ? length : start + window;
        if (mpdstopping()) return RELOAD_STOPPED;
        bool sent = ranged ? mpd_send_queue_changes_brief_range(conn, since, start, end)
                           : mpd_send_queue_changes_brief(conn, since);
        if (!sent) return RELOAD_FAILED;
        unsigned pos = 0, id = 0, next = start;
        changeread read;
        while ((read = recvchange(conn, pos, id)) == CHANGE_NEXT) {
            /* A server lists each changed position of the range once, in
               order; anything else is a broken answer.  The whole list
               names the queue as it is now, which may have grown since
               the status: it changed again under the refresh, the rest of
               the answer is let go. */
            if (pos >= end && !ranged && pos >= next)
                return mpd_response_finish(conn) ? RELOAD_SHORT : failure(conn);
            if (pos < next || pos >= end || ++changes > length) return RELOAD_FAILED;
            if (changes % ACK_CHANGES == 0) {
                if (mpdstopping()) return RELOAD_STOPPED;
                mpdpushack(conn);
            }
            next = pos + 1;
            place(b, pos, id);
        }
        if (read == CHANGE_BROKEN) return RELOAD_FAILED;
        if (!mpd_response_finish(conn)) return failure(conn);
    }
    fillto(b, length);
    return RELOAD_DONE;
}

void takeover(changebuild &b, const awaited &w, int from)
{
    b.fresh[(int)w.pos] = b.cached[from];
    b.origin[(int)w.pos] = (unsigned)from + 1;
    b.kept[from] = 1;
}

/* Ids found nowhere near their old place, in the whole cache: a few (a
   song moved from the end to the front, two swapped, an append) in one
   pass over it, many (a shuffle moves every one) through an index. */
void lookup(changebuild &b)
{
    int few[FEW_LOOKUPS], lookups = 0;
    for (int i = 0; i < b.waiting.length(); i++)
        if (b.waiting[i].lookup && lookups++ < FEW_LOOKUPS) few[lookups - 1] = i;
    if (lookups == 0) return;
    if (lookups <= FEW_LOOKUPS) {
        for (int from = 0; from < b.cached.length(); from++) {
            unsigned id = b.ids[from];
            for (int k = 0; k < lookups; k++) {
                const awaited &w = b.waiting[few[k]];
                if (w.id == id && !b.kept[from] && !b.fresh[(int)w.pos] && reusable(b, from)) takeover(b, w, from);
            }
        }
        return;
    }
    mpdidindex index;
    mpdidindexbuild(index, b.ids, b.cached.length());
    for (int i = 0; i < b.waiting.length(); i++) {
        const awaited &w = b.waiting[i];
        if (!w.lookup) continue;
        int from = mpdidindexfind(index, w.id);
        if (from >= 0 && !b.kept[from] && reusable(b, from)) takeover(b, w, from);
    }
    mpdidindexfree(index);
}

/* The entries still awaited, from the server: one by id, a run of
   positions by range. */
mpdreloadresult fetch(mpd_connection *conn, changebuild &b)
{
    mpdentrydraft *draft = new mpdentrydraft;
    vector<mpdentry *> got;
    mpdreloadresult result = RELOAD_DONE;
    for (int i = 0; i < b.waiting.length() && result == RELOAD_DONE;) {
        unsigned first = b.waiting[i].pos;
        if (b.fresh[(int)first]) {
            i++;
            continue;
        }
        int j = i + 1;
        while (j < b.waiting.length() && (unsigned)(j - i) < QUEUE_BATCH && b.waiting[j].pos == first + (unsigned)(j - i) &&
               !b.fresh[(int)b.waiting[j].pos])
            j++;
        unsigned want = (unsigned)(j - i);
        if (mpdstopping()) {
            result = RELOAD_STOPPED;
            break;
        }
        bool sent = want == 1 ? mpd_send_get_queue_song_id(conn, b.waiting[i].id)
                              : mpd_send_list_queue_range_meta(conn, first, first + want);
        if (!sent) {
            result = RELOAD_FAILED;
            break;
        }
        unsigned n;
        mpdlistingresult listing = mpdrecvlisting(conn, want, *draft, got, n);
        for (int k = 0; k < got.length(); k++) b.fresh[(int)first + k] = got[k];
        while (!got.empty()) got.pop();
        result = mpdreloadoutcome(conn, listing, n, want);
        i = j;
    }
    delete draft;
    return result;
}

/* fresh cut to its first filled positions; what stood behind goes back to
   the cache or is freed. */
void cutto(changebuild &b, int filled)
{
    while (b.fresh.length() > filled) {
        mpdentry *entry = b.fresh.pop();
        unsigned from = b.origin.pop();
        if (from)
            b.kept[from - 1] = 0;
        else if (entry)
            mpdentryfree(entry);
    }
}

/* fresh up to its first position without an entry. */
bool cuttofilled(changebuild &b)
{
    int filled = 0;
    while (filled < b.fresh.length() && b.fresh[filled]) filled++;
    if (filled == b.fresh.length()) return false;
    cutto(b, filled);
    return true;
}

}

mpdreloadresult mpdqueuechanges(mpd_connection *conn, unsigned since, unsigned length,
                                const vector<mpdentry *> &cached, const vector<unsigned> &cachedids,
                                vector<mpdentry *> &loaded, vector<unsigned> &loadedids, mpdqueuereuse &reuse,
                                bool refetch)
{
    int room = cached.length() + QUEUE_RESERVE_MAX;
    loaded.reserve(length < (unsigned)room ? (int)length : room);
    reuse.kept = new unsigned char[cached.length() + 1]();
    changebuild b = {cached, cachedids.buf, loaded, {}, {}, reuse.kept, 0, false, refetch};
    b.origin.reserve(loaded.alen);

    mpdreloadresult result = recvchanges(conn, since, length, b);
    if (result == RELOAD_DONE) {
        lookup(b);
        result = fetch(conn, b);
    }
    /* A refusal leaves nothing: the queue is loaded another way. */
    if (result == RELOAD_REFUSED) cutto(b, 0);
    bool cut = cuttofilled(b);
    if (result == RELOAD_DONE && (cut || b.holed)) result = RELOAD_SHORT;
    while (!loadedids.empty()) loadedids.pop();
    loadedids.reserve(loaded.length());
    for (int pos = 0; pos < loaded.length(); pos++)
        loadedids.add(b.origin[pos] ? cachedids[(int)b.origin[pos] - 1] : loaded[pos]->id);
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
    while (!old.empty()) {
        mpdentry *entry = old.pop();
        if (!reuse.kept || !reuse.kept[old.length()]) mpdentryfree(entry);
    }
    delete[] reuse.kept;
    reuse.kept = 0;
}

}
