#include "keptlist.h"

#include "foldlatin1.h"
#include "hostapi.h"
#include "queueedit.h"
#include "shell/console.h"
#include "present/decodeutf8.h"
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

/* The list "queue more" pages through, and the one an answer is filling,
   which replaces it only once the answer is complete: a request that
   fails leaves the player the list shown before. */
keptlist kept, incoming;

void freelist(keptlist &l)
{
    delete[] l.text;
    l.text = 0;
    l.used = l.room = 0;
    vector<unsigned> none;
    l.lines.swap(none);
    l.dropped = 0;
    l.shown = 0;
    l.done = true;
}

/* Room in incoming for n more bytes within the bound; false when they do
   not fit. */
bool makeroom(unsigned n)
{
    keptlist &l = incoming;
    if (n > MPDLIST_MAXBYTES - l.used) return false;
    if (l.used + n <= l.room) return true;
    unsigned room = l.room ? l.room : 4096;
    while (room < l.used + n) room *= 2;
    if (room > MPDLIST_MAXBYTES) room = MPDLIST_MAXBYTES;
    char *grown = new char[room];
    if (l.used) memcpy(grown, l.text, l.used);
    delete[] l.text;
    l.text = grown;
    l.room = room;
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
    freelist(kept);
    freelist(incoming);
}

void mpdlistbegin(int pagesize)
{
    freelist(incoming);
    incoming.pagesize = pagesize;
    incoming.done = false;
}

void mpdlistdrop()
{
    freelist(incoming);
}

void mpdlistadd(const char *text, unsigned char group)
{
    keptlist &l = incoming;
    unsigned n = (unsigned)strlen(text);
    if (l.lines.length() >= MPDLIST_MAXLINES || !makeroom(n + 2)) {
        l.dropped++;
        return;
    }
    l.lines.add(l.used);
    l.text[l.used] = (char)group;
    memcpy(l.text + l.used + 1, text, n + 1);
    l.used += n + 2;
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
    return (unsigned)incoming.lines.length() + incoming.dropped;
}

void mpdlistsort()
{
    const unsigned char *text = (const unsigned char *)incoming.text;
    std::sort(incoming.lines.buf, incoming.lines.buf + incoming.lines.length(),
              [text](unsigned a, unsigned b) { return before(text + a, text + b); });
}

void mpdlistshow()
{
    freelist(kept);
    kept.text = incoming.text;
    kept.used = incoming.used;
    kept.room = incoming.room;
    kept.lines.swap(incoming.lines);
    kept.dropped = incoming.dropped;
    kept.shown = 0;
    kept.pagesize = incoming.pagesize;
    kept.done = incoming.done;
    incoming.text = 0;
    freelist(incoming);
    mpdlistpage();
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
