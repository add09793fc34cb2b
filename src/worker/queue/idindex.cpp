#include "idindex.h"

namespace melodeck {

/* How far past the count the ids may reach for the dense table: mpd's
   own id table is four times its longest queue. */
enum { DENSE_SPREAD = 4, DENSE_SLACK = 64 };

static unsigned hashof(unsigned id, unsigned mask)
{
    /* Multiplied and folded so that the high bits reach the low ones the
       mask keeps. */
    unsigned h = id * 2654435761u;
    return (h ^ (h >> 16)) & mask;
}

/* A slot whose position was taken: its id is found, and held no more. */
static const unsigned TAKEN = 0xFFFFFFFFu;

void mpdidindexbuild(mpdidindex &index, const unsigned *ids, int count, const unsigned char *skip)
{
    index.byid = 0;
    index.slots = 0;
    unsigned maxid = 0;
    for (int pos = 0; pos < count; pos++)
        if (ids[pos] > maxid) maxid = ids[pos];
    index.maxid = maxid;
    if (maxid < (unsigned)count * DENSE_SPREAD + DENSE_SLACK) {
        index.byid = new unsigned[maxid + 1]();
        for (int pos = count - 1; pos >= 0; pos--)
            if (!skip || !skip[pos]) index.byid[ids[pos]] = (unsigned)pos + 1;
        return;
    }
    unsigned size = 16;
    while (size < 2u * (unsigned)count) size *= 2;
    index.mask = size - 1;
    index.slots = new mpdidindex::slot[size]();
    for (int pos = 0; pos < count; pos++) {
        if (skip && skip[pos]) continue;
        unsigned id = ids[pos];
        unsigned s = hashof(id, index.mask);
        while (index.slots[s].at && index.slots[s].id != id) s = (s + 1) & index.mask;
        if (!index.slots[s].at) index.slots[s] = {id, (unsigned)pos + 1};
    }
}

int mpdidindextake(mpdidindex &index, unsigned id)
{
    if (index.byid) {
        if (id > index.maxid) return -1;
        int pos = (int)index.byid[id] - 1;
        index.byid[id] = 0;
        return pos;
    }
    for (unsigned s = hashof(id, index.mask); index.slots[s].at; s = (s + 1) & index.mask) {
        mpdidindex::slot &slot = index.slots[s];
        if (slot.id != id) continue;
        if (slot.at == TAKEN) return -1;
        int pos = (int)slot.at - 1;
        slot.at = TAKEN;
        return pos;
    }
    return -1;
}

void mpdidindexfree(mpdidindex &index)
{
    delete[] index.byid;
    delete[] index.slots;
    index.byid = 0;
    index.slots = 0;
}

}
