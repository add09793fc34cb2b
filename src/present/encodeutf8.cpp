/*
 * One pass widens the text byte by byte, stopping while the terminator still fits.
 */
#include "encodeutf8.h"

namespace melodeck {

size_t encodeutf8(char *dst, size_t dstlen, const char *src)
{
    if (dstlen == 0) return 0;
    size_t out = 0;
    for (const unsigned char *p = (const unsigned char *)src; *p; p++) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (out + 1 >= dstlen) break;
            dst[out++] = (char)c;
        } else {
            // With dstlen 3, a pair fits only at out 0, leaving dst[2] for the terminator.
            if (out + 2 >= dstlen) break;
            // 0xE9 gives 0xC3, then 0xA9.
            dst[out++] = (char)(0xC0 | (c >> 6));
            dst[out++] = (char)(0x80 | (c & 0x3F));
        }
    }
    dst[out] = '\0';
    return out;
}

}
