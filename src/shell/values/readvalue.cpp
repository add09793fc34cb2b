/*
 * Turns typed values into numbers, each reader falling back on a more general one: readmode tries
 * its own word, then readswitch, which tries its words, then readnumber, which leaves the
 * conversion to readint. Words are compared whole after trimming, while a number may have other
 * text behind it.
 */
#include "readvalue.h"

#include "readint.h"

#include "mpdtypes.h"

#include <string.h>
#include <strings.h>

namespace melodeck {

static bool isblank(char c)
{
    return c == ' ' || c == '\t';
}

static const char *skipblanks(const char *text)
{
    while (isblank(*text)) text++;
    return text;
}

void trimblanks(fixedstr &out, const char *text)
{
    fixedstrcopy(out, skipblanks(text));
    size_t n = strlen(out);
    while (n > 0 && isblank(out[n - 1])) n--;
    out[n] = '\0';
}

bool readnumber(const char *text, int &n)
{
    const char *p = skipblanks(text);
    const char *digits = *p == '+' || *p == '-' ? p + 1 : p;
    n = 0;
    if (*digits < '0' || *digits > '9') return false;
    // Read from the sign on, not from digits, so "-5" keeps its minus.
    n = readint(p);
    return true;
}

bool readswitch(const char *text, int &n)
{
    static const struct {
        const char *word;
        int value;
    } words[] = {{"on", 1}, {"off", 0}, {"yes", 1}, {"no", 0}, {"true", 1}, {"false", 0}};
    fixedstr word;
    trimblanks(word, text);
    for (const auto &w : words)
        if (strcasecmp(word, w.word) == 0) {
            n = w.value;
            return true;
        }
    return readnumber(text, n);
}

bool readmode(const char *text, int &n)
{
    fixedstr word;
    trimblanks(word, text);
    if (strcasecmp(word, "oneshot") == 0) {
        n = MPDMODE_ONESHOT;
        return true;
    }
    // A failed read leaves n at 0, so false comes with MPDMODE_OFF.
    bool read = readswitch(text, n);
    n = n != 0 ? MPDMODE_ON : MPDMODE_OFF;
    return read;
}

bool startswithsign(const char *text)
{
    const char *p = skipblanks(text);
    return *p == '+' || *p == '-';
}

}
