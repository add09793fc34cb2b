/* melodeck: the new queue built from a change list: the cached entries
   placed and taken over, the ids looked up (processing thread) */
#ifndef MELODECK_CHANGEBUILD_H
#define MELODECK_CHANGEBUILD_H

#include "idindex.h"
#include "queuechanges.h"

namespace melodeck {

/* A refresh's new queue as it is built from the cached one and the change
   list: mpdqueuechanges (queuechanges.h) says what each part keeps. */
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

/* The new queue's arrays, reserved at the first entry placed: a queue that
   only grew needs none (appending). */
void begin(changebuild &b);

/* A change of the list, id now at pos: the positions before it filled
   from the cache, then the cached entry of that id taken over when it is
   found near its old place and may stand there, or else the position
   awaited (looked up in the whole cache later, or fetched). */
void place(changebuild &b, unsigned pos, unsigned id);

/* Before a song listed whole at pos: the positions up to it filled, or,
   when nothing changed below the cached queue and the song is the first
   past it, the cached queue left as it stands and only the songs past it
   gathered (an append, the commonest edit, then costs what it brings, not
   a copy of the queue).  The songs past it must then follow each other. */
void placelisted(changebuild &b, unsigned pos);

/* The awaited ids not looked for yet that were found nowhere near their
   old place, in the whole cache: while they are few (a song moved from
   the end to the front, two swapped) in a pass over it, once more come
   (a shuffle moves every one) through an index of it, built once.  Called
   after each window of the change list (last false), so that many are
   looked for while the server lists the next, and once after the last. */
void lookup(changebuild &b, bool last);

/* fresh cut to its first filled positions; what stood behind goes back to
   the cache or is freed. */
void cutto(changebuild &b, int filled);

/* fresh up to its first position without an entry (only an awaited one
   can be). */
bool cuttofilled(changebuild &b);

/* The streams of the new queue.  What was taken over from a cache without
   streams is none: then only the entries that came from the server, the
   fetched ones and the songs listed whole, are looked at. */
unsigned countstreams(const changebuild &b);

}

#endif
