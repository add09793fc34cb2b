#include "decodeutf8.h"

#include "foldtable.h"
#include "utf8lead.h"

namespace melodeck {

size_t decodeutf8(unsigned char *dst, size_t dstlen, const unsigned char *src, size_t srclen,
                  size_t *carry)
{
    size_t in = 0, out = 0;
    while (in < srclen && out < dstlen) {
        unsigned char c = src[in];
        if (c < 0x80) {
            dst[out++] = c;
            in++;
            continue;
        }
        int n = utf8sequencelength(c);
        if (n == 0) {
            in++;
            continue;
        }
        if (srclen - in < (size_t)n) break;
        int i = 1;
        while (i < n && (src[in + i] & 0xC0) == 0x80) i++;
        if (i < n) {
            in += i; /* resume at the byte that broke the sequence */
            continue;
        }
        /* U+0080..U+00FF are the game's own; C0 and C1 lead only overlong
           forms of ASCII, and a three-byte form below U+0800 is overlong
           too: they give nothing, as every character of four bytes or more
           does, none of which the table folds. */
        unsigned cp;
        if (c == 0xC2 || c == 0xC3) {
            dst[out++] = (unsigned char)(((c & 0x1F) << 6) | (src[in + 1] & 0x3F));
            in += 2;
            continue;
        }
        if (n == 2)
            cp = c >= 0xC4 ? (unsigned)(c & 0x1F) << 6 | (src[in + 1] & 0x3F) : 0;
        else if (n == 3)
            cp = (unsigned)(c & 0x0F) << 12 | (unsigned)(src[in + 1] & 0x3F) << 6 | (src[in + 2] & 0x3F);
        else
            cp = 0;
        if (cp >= 0x100 && (n == 2 || cp >= 0x800)) {
            const unsigned char *fold = mpdfoldcodepoint(cp);
            /* A fold is written whole or not at all, "oe" never cut to
               "o": a destination too short for it ends the conversion
               before the character. */
            if (fold[0] > dstlen - out) break;
            for (int k = 1; k <= fold[0]; k++) dst[out++] = fold[k];
        }
        in += n;
    }
    if (carry) *carry = in;
    return out;
}

}
