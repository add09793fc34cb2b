/* The figures of a table row from the times of one way: the middle, the
 * 99th percentile and the ends. */
#ifndef MELODECK_BENCH_BENCHSUMMARY_H
#define MELODECK_BENCH_BENCHSUMMARY_H

#include <stddef.h>

#include <algorithm>
#include <vector>

namespace benchsupport {

struct summary {
    double median, p99, max, min;
};

/* v must not be empty. */
inline summary summarize(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    size_t p99 = (n * 99 + 99) / 100 - 1;
    return {v[n / 2], v[std::min(p99, n - 1)], v[n - 1], v[0]};
}

}

#endif
