#include "uridecode.h"

#include <stddef.h>

namespace melodeck {

static int hexdigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* A scheme as URIs begin: a letter, then letters, digits, '+', '-' or
   '.', up to a ':' ahead of any '/'. */
static bool hasscheme(const char *uri)
{
    char c = uri[0];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    for (const char *p = uri + 1;; p++) {
        c = *p;
        if (c == ':') return true;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '-' || c == '.'))
            return false;
    }
}

const char *mpddecodeuri(fixedstr &out, const char *uri)
{
    if (!hasscheme(uri)) return uri;
    size_t n = 0;
    for (const char *p = uri; *p && n < FIXEDSTR_SIZE - 1; p++) {
        int high = p[0] == '%' ? hexdigit(p[1]) : -1;
        int low = high >= 0 ? hexdigit(p[2]) : -1;
        /* a '%' not followed by two hex digits is itself; an encoded NUL
           would end the text, so it stays encoded */
        if (low >= 0 && (high | low) != 0) {
            out[n++] = (char)(high * 16 + low);
            p += 2;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = '\0';
    return out;
}

}
