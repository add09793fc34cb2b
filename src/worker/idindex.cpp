/*
 * Builds a hash table over the queue's entries and looks ids up by linear probing; a copy of each
 * id sits in its slot, so a lookup never touches the entries.
 */
#include "idindex.h"

namespace melodeck {

static unsigned hashof(unsigned id, unsigned mask)
{
    /* Multiplied and folded so that the high bits reach the low ones the
       mask keeps. */
    unsigned h = id * 2654435761u;
    return (h ^ (h >> 16)) & mask;
}

void mpdidindexbuild(mpdidindex &index, const vector<mpdentry *> &entries)
{
    // A power of two, so that size - 1 works as a mask: 8 entries get 16 slots, 9 get 32.
    unsigned size = 16;
    while (size < 2u * (unsigned)entries.length()) size *= 2;
    index.mask = size - 1;
    index.slots = new mpdidindex::slot[size]();
    for (int pos = 0; pos < entries.length(); pos++) {
        unsigned id = entries[pos]->id;
        unsigned s = hashof(id, index.mask);
        while (index.slots[s].at && index.slots[s].id != id) s = (s + 1) & index.mask;
        if (!index.slots[s].at) index.slots[s] = {id, (unsigned)pos + 1};
    }
}

int mpdidindexfind(const mpdidindex &index, unsigned id)
{
    // Ends at a free slot, which a half-full table always has.
    for (unsigned s = hashof(id, index.mask); index.slots[s].at; s = (s + 1) & index.mask)
        if (index.slots[s].id == id) return (int)index.slots[s].at - 1;
    return -1;
}

void mpdidindexfree(mpdidindex &index)
{
    delete[] index.slots;
    index.slots = 0;
    index.mask = 0;
}

}
