/* mod::strtool: getting and enlarging a growable builder's storage */
#include "strtool.h"

#include <limits.h>
#include <stdlib.h>

namespace mod {

void strtool::growbuf(unsigned n)
{
    /* Only a programming error gets here with a fixed builder or with a
       size that would not enlarge the storage: stop before memory suffers. */
    if (!autogrow) abort();
    if (!n) return;
    if (n <= bufsize) abort();
    unsigned used = length();
    if ((uint64_t)used + n > UINT_MAX) abort();
    char *grown = new char[used + n];
    if (buf) {
        memcpy(grown, buf, used);
        delete[] buf;
    }
    buf = grown;
    cur = grown + used;
    bufsize = used + n;
    bufleft = n;
}

void strtool::doautogrow(const char *text, unsigned n, unsigned *slen)
{
    /* 64 bits, so that n + 1 and the doubling can never wrap to a small
       size; what a 32-bit size cannot hold ends the process like any other
       request for more memory than there is. */
    uint64_t need = 0;
    if (text) {
        size_t len = strlen(text);
        if (len > UINT_MAX) abort();
        need = (uint64_t)len + 1;
        if (slen) *slen = (unsigned)len;
    }
    if (n > 0) {
        uint64_t capped = (uint64_t)n + 1;
        need = need == 0 || capped < need ? capped : need;
    }
    if (need > 0 && bufleft >= need) return;

    uint64_t b = bufsize ? 2 * (uint64_t)bufsize : 15;
    while (b < need) b *= 2;
    if (length() + b > UINT_MAX) abort();
    growbuf((unsigned)b);
}

}
