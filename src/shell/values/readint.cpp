/*
 * Parses a decimal int, clamping where long is wider: 3000000000 gives INT_MAX.
 */
#include "readint.h"

#include <limits.h>
#include <stdlib.h>

namespace melodeck {

int readint(const char *text)
{
    if (!text) return 0;
    long n = strtol(text, 0, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return (int)n;
}

}
