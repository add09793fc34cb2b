#include "keptlist.h"

#include "foldlatin1.h"
#include "hostapi.h"
#include "queueedit.h"
#include "shell/console.h"
#include "shell/decodeutf8.h"
#include "shell/vector.h"

#include <algorithm>
#include <string.h>

namespace melodeck {

namespace {

struct keptlist {
    /* Each line as its group byte, its text and a NUL, one after the
       other: one allocation for the whole list, not one per line. */
    char *text = 0;
    unsigned used = 0;
    unsigned room = 0;
    vector<unsigned> lines; /* where each kept line starts in text */
    unsigned dropped = 0;   /* past the bound: counted, not kept */
    int shown = 0;
    int pagesize = 0;
    bool done = true; /* everything said, or no list since the connect */
};

keptlist kept;

/* Room for n more bytes within the bound; false when they do not fit. */
bool makeroom(unsigned n)
{
    if (n > MPDLIST_MAXBYTES - kept.used) return false;
    if (kept.used + n <= kept.room) return true;
    unsigned room = kept.room ? kept.room : 4096;
    while (room < kept.used + n) room *= 2;
    if (room > MPDLIST_MAXBYTES) room = MPDLIST_MAXBYTES;
    char *grown = new char[room];
    if (kept.used) memcpy(grown, kept.text, kept.used);
    delete[] kept.text;
    kept.text = grown;
    kept.room = room;
    return true;
}

/* By group, then by the folded name, then byte by byte, so that the order
   is the same whatever the order the server sent. */
bool before(const unsigned char *a, const unsigned char *b)
{
    if (*a != *b) return *a < *b;
    const unsigned char *x = a + 1, *y = b + 1;
    while (*x && foldlatin1(*x) == foldlatin1(*y)) x++, y++;
    if (foldlatin1(*x) != foldlatin1(*y)) return foldlatin1(*x) < foldlatin1(*y);
    return strcmp((const char *)a + 1, (const char *)b + 1) < 0;
}

}

void mpdlistforget()
{
    delete[] kept.text;
    kept.text = 0;
    kept.used = kept.room = 0;
    vector<unsigned> none;
    kept.lines.swap(none);
    kept.dropped = 0;
    kept.shown = 0;
    kept.done = true;
}

void mpdlistbegin(int pagesize)
{
    mpdlistforget();
    kept.pagesize = pagesize;
    kept.done = false;
}

void mpdlistadd(const char *text, unsigned char group)
{
    unsigned n = (unsigned)strlen(text);
    if (kept.lines.length() >= MPDLIST_MAXLINES || !makeroom(n + 2)) {
        kept.dropped++;
        return;
    }
    kept.lines.add(kept.used);
    kept.text[kept.used] = (char)group;
    memcpy(kept.text + kept.used + 1, text, n + 1);
    kept.used += n + 2;
}

void mpdlistaddutf8(const char *text, unsigned char group)
{
    fixedstr line;
    size_t written = decodeutf8((unsigned char *)line, FIXEDSTR_SIZE - 1, (const unsigned char *)text,
                                strlen(text), 0);
    line[written] = '\0';
    if (written) mpdlistadd(line, group);
}

unsigned mpdlistlength()
{
    return (unsigned)kept.lines.length() + kept.dropped;
}

void mpdlistsort()
{
    const unsigned char *text = (const unsigned char *)kept.text;
    std::sort(kept.lines.buf, kept.lines.buf + kept.lines.length(),
              [text](unsigned a, unsigned b) { return before(text + a, text + b); });
}

void mpdlistpage()
{
    if (kept.done) {
        conmsgsafe(MSG_INFO, "no more");
        return;
    }
    int count = kept.lines.length();
    int end = count - kept.shown > kept.pagesize ? kept.shown + kept.pagesize : count;
    for (int i = kept.shown; i < end; i++) conmsgsafe(MSG_INFO, "%s", kept.text + kept.lines[i] + 1);
    kept.shown = end;
    if (end < count) {
        conmsgsafe(MSG_INFO, "and %u more (queue more)", (unsigned)(count - end) + kept.dropped);
        return;
    }
    if (kept.dropped) conmsgsafe(MSG_INFO, "and %u more", kept.dropped);
    kept.done = true;
}

bool mpdlistmore(const char *)
{
    mpdlistpage();
    return true;
}

}
