/* melodeck: bringing the cached play queue up to date from the server's
   list of changes (processing thread) */
#ifndef MELODECK_QUEUECHANGES_H
#define MELODECK_QUEUECHANGES_H

#include "idindex.h"
#include "queuereload.h"

namespace melodeck {

/* A position of the new queue still without its entry. */
struct mpdawaited {
    unsigned pos;
    unsigned id;
    bool lookup; /* the id may still be in the cache, elsewhere */
};

/* What the new queue takes over from the cached one: one byte per cached
   entry, set when the new queue holds that very record. */
struct mpdqueuereuse {
    unsigned char *kept; /* null: nothing is kept */
    /* loaded holds only the songs past the cached queue, which stays as it
       is and takes them at its end: an append */
    bool appended;
    /* What the refresh built on its way, freed after the swap rather than
       before it: a shuffle of a long queue fills a few MB of them, whose
       return to the system (a 32-bit allocator maps anything past 512 KB
       on its own) took 0.1 to 0.2 ms before the new queue was the
       player's.  The cached ids' index, if one was built; per position of
       the new queue, its cached position + 1 or 0; the positions awaited,
       in order. */
    mpdidindex index;
    vector<unsigned> origin;
    vector<mpdawaited> waiting;
};

/* Fill loaded, which the caller owns and which starts empty, with the
   length entries of the server's queue, and loadedids with their ids, from
   cached (the entries of queue version since, not 0; cachedids their ids,
   kept apart so that comparing them never reaches into records strewn
   over the heap) and what the server lists as changed since then
   ("plchangesposid", in windows of positions where the server's protocol
   has them; the positions past cached, when they are few, as whole songs
   with "plchanges", which need no fetch): an entry whose id the cache
   holds at another position is taken over as it is, unless it is a
   stream (whose tags another client may have set) or refetch is set (a
   library update may have retagged it); one reported at its own position
   (new tags, a priority) and one the cache does not hold are fetched, one
   by id or runs of positions by range, PIPELINE_DEPTH requests in flight.

   When idsreused is set (ids of the cache may have been handed out again
   since, to other songs), no entry is taken over by its id: the change
   list comes with whole songs ("plchanges", in windows of QUEUE_BATCH
   positions, PIPELINE_DEPTH in flight), or, from a server without
   windows, every entry it reports is fetched.  The positions it does not
   report stand as they were, and are taken from the cache alike.

   When nothing changed below the cached queue and the songs past it came
   whole (an append), loaded holds those songs alone and loadedids their
   ids, and reuse.appended is set: the caller adds them at the cached
   queue's end, which costs what they are, not a copy of the queue.

   cached is only read, and may be the cached queue itself, read without
   queuelock: the processing thread is its only writer.  Records taken over
   are then held by both until the caller swaps; reuse says which, for
   mpdqueuefreeold.

   A change list that names a position at or past length, or positions out
   of order, or more changes than length, is a broken answer
   (RELOAD_FAILED).  A position that nothing fills (neither the change list
   nor the cache) or a song gone before it was fetched means the queue
   changed again under the refresh: the entries before it, RELOAD_SHORT.
   streams is the number of streams in cached, and becomes the number in
   the new queue.  A refusal of any of the requests is cleared and leaves loaded empty
   (RELOAD_REFUSED).  A length at or past QUEUE_LENGTH_BROKEN is a broken
   answer.  Never keeps more than length entries. */
mpdreloadresult mpdqueuechanges(mpd_connection *conn, unsigned since, unsigned length,
                                const vector<mpdentry *> &cached, const vector<unsigned> &cachedids,
                                vector<mpdentry *> &loaded, vector<unsigned> &loadedids, mpdqueuereuse &reuse,
                                bool refetch, bool idsreused, unsigned &streams);

/* The ids of entries, in their order, into ids (emptied first). */
void mpdqueueids(const vector<mpdentry *> &entries, vector<unsigned> &ids);

/* After the swap, old holds the entries that were cached: frees those that
   the new queue did not take over, and what reuse holds. */
void mpdqueuefreeold(vector<mpdentry *> &old, mpdqueuereuse &reuse);

/* What reuse holds, freed: for a refresh that kept the cached queue. */
void mpdqueuereusefree(mpdqueuereuse &reuse);

}

#endif
