#include "showname.h"

#include "decodeutf8.h"

#include <string.h>

namespace melodeck {

const char MPDSHOW_NOLATIN[] = "(no Latin name)";

namespace {

/* The text being built, cut at the fixedstr's 259 bytes. */
struct shownbuilder {
    fixedstr &out;
    size_t n = 0;

    explicit shownbuilder(fixedstr &o) : out(o) { out[0] = '\0'; }

    void put(const char *text, size_t len)
    {
        if (len > FIXEDSTR_SIZE - 1 - n) len = FIXEDSTR_SIZE - 1 - n;
        memcpy(out + n, text, len);
        n += len;
        out[n] = '\0';
    }

    /* len bytes of UTF-8, converted; false when nothing but blanks came
       of them. */
    bool pututf8(const char *text, size_t len)
    {
        size_t from = n;
        n += decodeutf8((unsigned char *)out + n, FIXEDSTR_SIZE - 1 - n, (const unsigned char *)text, len, 0);
        out[n] = '\0';
        for (size_t i = from; i < n; i++)
            if (out[i] != ' ') return true;
        return false;
    }

    /* One folder or file name: its converted text, or MPDSHOW_NOLATIN in
       place of a part before the extension of which nothing shows. */
    void putpart(const char *text, size_t len)
    {
        const char *dot = 0;
        for (size_t i = len; i > 1; i--)
            if (text[i - 1] == '.') {
                dot = text + i - 1;
                break;
            }
        size_t stem = dot ? (size_t)(dot - text) : len;
        size_t from = n;
        if (!pututf8(text, stem) && stem) {
            n = from;
            put(MPDSHOW_NOLATIN, sizeof MPDSHOW_NOLATIN - 1);
        }
        if (dot) pututf8(dot, len - stem);
    }
};

}

void mpdshowname(fixedstr &shown, const char *name)
{
    fixedstr converted;
    size_t n = decodeutf8((unsigned char *)converted, FIXEDSTR_SIZE - 1, (const unsigned char *)name, strlen(name), 0);
    while (n > 0 && converted[n - 1] == ' ') n--;
    size_t from = 0;
    while (from < n && converted[from] == ' ') from++;
    shownbuilder out(shown);
    if (from == n)
        out.put(MPDSHOW_NOLATIN, sizeof MPDSHOW_NOLATIN - 1);
    else
        out.put(converted + from, n - from);
}

void mpdshowpath(fixedstr &shown, const char *path)
{
    shownbuilder out(shown);
    for (const char *p = path;;) {
        const char *slash = strchr(p, '/');
        size_t len = slash ? (size_t)(slash - p) : strlen(p);
        out.putpart(p, len);
        if (!slash) return;
        out.put("/", 1);
        p = slash + 1;
    }
}

}
