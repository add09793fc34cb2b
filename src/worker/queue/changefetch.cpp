/*
 * Fills the positions of the new queue that the cache lookups left empty. The waiting indexes
 * gathered during those lookups are merged back into position order, grouped into runs of
 * neighbouring positions, and each run becomes one request. Answers are read in the order the
 * requests went out and stored straight into the shared changebuild, so the lookups must be
 * finished first.
 */
#include "changefetch.h"

#include "worker/commandqueue.h"
#include "entrydraft.h"
#include "rawlines.h"
#include "recvlisting.h"

#include <stdio.h>

namespace melodeck {

namespace {

/* tofetch: inplace and missed merged, in position order. */
void mergefetches(changebuild &b)
{
    b.tofetch.reserve(b.inplace.length() + b.missed.length());
    int i = 0, j = 0;
    while (i < b.inplace.length() || j < b.missed.length()) {
        // Once one list is used up the other supplies the rest; the test for that comes first, so
        // neither is read past its end.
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
    // Positions 4, 5, 6 and 9 give two runs: the first is asked for as 4:7, its end exclusive, the
    // second by its id.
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

}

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
        // Counted before the outcome is known: a short answer still fills the positions it
        // reached.
        b.unfilled -= got.length();
        b.fetched += got.length();
        // origin stays 0 here, which marks these entries as owned by fresh, for cutto to free.
        for (int k = 0; k < got.length(); k++) {
            b.fresh[(int)first + k] = got[k];
            b.freshids[(int)first + k] = gotids[k];
        }
        // Only the lengths are reset, as fresh now holds the entries.
        got.ulen = 0;
        gotids.ulen = 0;
        result = mpdrawreloadoutcome(r, listing, n, want);
        // Each complete answer makes room for one more request, keeping the number in flight
        // steady.
        if (result == RELOAD_DONE && sent < runs.length() && !sendrun(r, b, runs[sent++])) result = RELOAD_FAILED;
    }
    // With 5 sent and 2 read, 3 answers are still due.
    if ((result == RELOAD_SHORT || result == RELOAD_REFUSED) && !mpdrawdropinflight(r, sent - read))
        result = RELOAD_FAILED;
    mpdrawlinesclose(r);
    delete draft;
    return result;
}

}
