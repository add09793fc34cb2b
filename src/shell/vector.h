/* melodeck: the engine's growable array.
 *
 * Used with pointers and plain records only (copied as bytes): it owns its
 * array, never the objects that pointers in it point to, so owners free
 * those before the vector goes. */
#ifndef MELODECK_VECTOR_H
#define MELODECK_VECTOR_H

#include <string.h>

namespace melodeck {

template <typename T>
struct vector {
    T *buf;
    int alen; /* capacity */
    int ulen; /* elements in use */

    vector() : buf(0), alen(0), ulen(0) {}
    ~vector() {
        ulen = 0;
        delete[] buf;
        buf = 0;
    }
    vector(const vector &) = delete;
    vector &operator=(const vector &) = delete;

    int length() const { return ulen; }
    bool empty() const { return ulen == 0; }
    T &operator[](int i) { return buf[i]; }
    const T &operator[](int i) const { return buf[i]; }

    /* The capacity that room for need elements grows the array to: 8 at
       first (or what is needed, if more), then doubling until it fits. */
    int capacityfor(int need) const {
        if (need <= alen) return alen;
        int cap = alen;
        if (cap == 0)
            cap = need > 8 ? need : 8;
        else
            while (cap < need) cap *= 2;
        return cap;
    }

    /* Room for n more elements. */
    void reserve(int n) {
        int need = ulen + n;
        if (need <= alen) return;
        int cap = capacityfor(need);
        T *grown = new T[cap];
        memset(grown, 0, sizeof(T) * cap);
        if (ulen) memcpy(grown, buf, sizeof(T) * ulen);
        delete[] buf;
        buf = grown;
        alen = cap;
    }

    T &add(const T &x) {
        reserve(1);
        buf[ulen] = x;
        return buf[ulen++];
    }

    /* Drop element 0; the rest move down one place, keeping their order. */
    T removefirst() {
        T first = buf[0];
        ulen--;
        if (ulen) memmove(buf, buf + 1, sizeof(T) * ulen);
        return first;
    }

    T pop() { return buf[--ulen]; }

    /* Trade contents with other: arrays, capacities and lengths. */
    void swap(vector &other) {
        T *b = buf;
        int a = alen, u = ulen;
        buf = other.buf;
        alen = other.alen;
        ulen = other.ulen;
        other.buf = b;
        other.alen = a;
        other.ulen = u;
    }
};

}

#endif
