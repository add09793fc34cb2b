#include "changebuild.h"

#include "idindex.h"

#include <string.h>

namespace melodeck {

namespace {

/* Ids not found near their old place: up to this many are looked for in
   one pass over the cache, more through an index of it, which costs more
   than that pass at 100,000 entries. */
enum { FEW_LOOKUPS = 8 };

/* Lookups through the index taken at once, their records fetched from
   memory together. */
enum { LOOKUP_BATCH = 32 };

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

void takeover(changebuild &b, const mpdawaited &w, int from)
{
    /* freshids holds the id already: the awaited one */
    b.fresh[(int)w.pos] = b.cached[from];
    b.unfilled--;
    b.origin[(int)w.pos] = (unsigned)from + 1;
    b.kept[from] = 1;
    b.taken++;
}

}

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

void placelisted(changebuild &b, unsigned pos)
{
    if (!b.begun && !b.appending && pos == (unsigned)b.cached.length()) b.appending = true;
    if (!b.appending)
        fillto(b, pos);
    else if (pos != (unsigned)(b.cached.length() + b.fresh.length()))
        b.holed = true;
}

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
