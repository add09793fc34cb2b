#include "readseek.h"

#include "fixedstr.h"
#include "readvalue.h"

#include <limits.h>

namespace melodeck {

namespace {

bool isdigit(char c)
{
    return c >= '0' && c <= '9';
}

/* Digits at p into n, saturated; p moves past them. */
long long readdigits(const char *&p)
{
    long long n = 0;
    for (; isdigit(*p); p++)
        if (n < INT_MAX) n = n * 10 + (*p - '0');
    return n < INT_MAX ? n : INT_MAX;
}

/* "M:SS" or "H:MM:SS" from the first digit on; p moves past it.  False
   when a part after the first is malformed or anything follows. */
bool readtime(const char *p, long long &seconds)
{
    seconds = readdigits(p);
    for (int parts = 1; *p == ':'; parts++) {
        if (parts == 3) return false;
        const char *start = ++p;
        long long n = readdigits(p);
        if (p == start || p - start > 2 || n >= 60) return false;
        seconds = seconds * 60 + n;
        if (seconds > INT_MAX) seconds = INT_MAX;
    }
    return *p == '\0';
}

}

bool readseek(const char *text, seekvalue &seek)
{
    fixedstr value;
    trimblanks(value, text);
    seek.kind = SEEK_PERCENT;
    seek.amount = 0;
    if (!value[0]) return true;

    const char *p = value;
    int sign = *p == '-' ? -1 : *p == '+' ? 1 : 0;
    if (sign) p++;
    if (!isdigit(*p)) return false;

    const char *end = p;
    long long n = readdigits(end);
    if (*end == ':') {
        if (!readtime(p, n)) return false;
        seek.kind = sign ? SEEK_BY : SEEK_TO;
    } else if (sign) {
        /* Whatever follows the digits is ignored, as for every number. */
        seek.kind = SEEK_BY;
    } else if (n > 100) {
        return false;
    }
    seek.amount = (int)(sign < 0 ? -n : n);
    return true;
}

}
