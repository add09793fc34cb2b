/* melodeck: the positions of the cached queue by song id (processing
   thread) */
#ifndef MELODECK_IDINDEX_H
#define MELODECK_IDINDEX_H

namespace melodeck {

/* mpd hands out song ids in a cycle, the next one free after the last
   given, round to the start again at four times its longest queue (so an
   id can come back on a new song: once that can have happened, three
   versions on, the refresh looks up no id here).  The ids of a queue near that limit, the long one
   whose index costs, thus lie below a few times its length: a table
   indexed by the id itself, of position + 1 (0 for none).  Ids spread
   wider than that (a short queue under a long limit, another server's)
   go into an open-addressing table of id and position + 1, at most half
   full. */
struct mpdidindex {
    struct slot {
        unsigned id;
        unsigned at;
    };
    unsigned *byid; /* dense: byid[id], for ids up to maxid */
    unsigned maxid;
    slot *slots; /* otherwise */
    unsigned mask;
};

/* The index of the count ids at positions 0 to count - 1, but those
   whose byte in skip is set (skip may be null); of an id held twice (only
   a broken server sends that), the first position. */
void mpdidindexbuild(mpdidindex &index, const unsigned *ids, int count, const unsigned char *skip);

/* The position of id, which the index then forgets, so that no position
   is given out twice; -1 when no entry has it (or it was taken).  The
   lookup writes where it reads: one miss of the cache per id, where a
   mark of its own beside it would cost a second. */
int mpdidindextake(mpdidindex &index, unsigned id);

void mpdidindexfree(mpdidindex &index);

}

#endif
