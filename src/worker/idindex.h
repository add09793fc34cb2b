/* melodeck: the positions of the cached queue by song id (processing
   thread) */
#ifndef MELODECK_IDINDEX_H
#define MELODECK_IDINDEX_H

#include "shell/queueentry.h"
#include "shell/vector.h"

namespace melodeck {

/* An open-addressing table of id → position, at most half full. */
struct mpdidindex {
    struct slot {
        unsigned id;
        unsigned at; /* position + 1; 0 for a free slot */
    };
    slot *slots;
    unsigned mask;
};

/* The index of entries; of an id held twice (only a broken server sends
   that), the first position. */
void mpdidindexbuild(mpdidindex &index, const vector<mpdentry *> &entries);

/* The position of id, -1 when no entry has it. */
int mpdidindexfind(const mpdidindex &index, unsigned id);

void mpdidindexfree(mpdidindex &index);

}

#endif
