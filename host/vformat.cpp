/*
 * Formats into a stack buffer first and, when the reported length doesn't fit, again into a string
 * of that size.
 */
#include "vformat.h"

#include <stdio.h>

std::string vformat(const char *format, va_list args)
{
    va_list again;
    // The first vsnprintf uses up args, so the second needs its own copy.
    va_copy(again, args);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (n < 0) {
        text = "(unprintable)";
    } else if ((size_t)n < sizeof small) {
        text.assign(small, n);
    } else {
        // One byte more for the terminator, cut off again afterwards.
        text.resize(n + 1);
        vsnprintf(&text[0], n + 1, format, again);
        text.resize(n);
    }
    va_end(again);
    return text;
}
