/*
 * Brings a cached queue up to date: the change list is received into one working record, cached
 * entries that moved are looked up by id, the rest are fetched, and the result is cut to what was
 * filled. Old and new queue then share records, so the caller swaps first and frees the old
 * entries afterwards, guided by the kept marks.
 */
#include "queuechanges.h"

#include "changebuild.h"
#include "changefetch.h"
#include "changewindows.h"

#include <string.h>

namespace melodeck {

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
    // Runs after a failure or stop too, but only a RELOAD_DONE becomes RELOAD_SHORT: a worse
    // result keeps its own meaning.
    bool cut = cuttofilled(b);
    if (result == RELOAD_DONE && (cut || b.holed)) result = RELOAD_SHORT;
    reuse.kept = b.kept;
    reuse.appended = b.appending && result != RELOAD_REFUSED;
    // An append holds only the new songs, so their streams add to the cached count; otherwise the
    // count replaces it.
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
            // With marks 1 1 0 1 0, the search lands on 2, frees it, resumes at 3, lands on 4 and
            // ends.
            const void *next = memchr(kept + i, 0, (size_t)(n - i));
            if (!next) break;
            i = (int)((const unsigned char *)next - kept);
            mpdentryfree(old[i]);
        }
    }
    // Only the length is reset: each record was freed above or belongs to the new queue.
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
