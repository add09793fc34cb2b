/* The one source of chance of a hostile round: everything a round does
   follows from its seed, on every build (splitmix64, not the standard
   library's distributions, whose results may differ between versions). */
#ifndef MELODECK_TESTS_HOSTILERANDOM_H
#define MELODECK_TESTS_HOSTILERANDOM_H

#include <stdint.h>

#include <string>
#include <vector>

namespace hostile {

struct chance {
    uint64_t state;

    explicit chance(uint64_t seed) : state(seed) {}
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /* 0 to n - 1; 0 when n is 0. */
    unsigned below(unsigned n) { return n ? (unsigned)(next() % n) : 0; }
    /* lo to hi, both included. */
    int between(int lo, int hi) { return lo + (int)below((unsigned)(hi - lo + 1)); }
    /* true once in n. */
    bool onein(unsigned n) { return below(n) == 0; }
    template <typename T> const T &pick(const std::vector<T> &from) { return from[below((unsigned)from.size())]; }
};

}

#endif
