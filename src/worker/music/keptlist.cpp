#include "keptlist.h"

#include "hostapi.h"
#include "queueedit.h"
#include "present/foldedtext.h"
#include "present/showname.h"
#include "present/uridecode.h"
#include "shell/console.h"
#include "shell/values/readint.h"
#include "shell/vector.h"

#include <algorithm>
#include <string.h>

namespace melodeck {

namespace {

struct keptlist {
    /* Each line as its kind byte, its album artist flag, the text shown,
       the server's name and the album's artist, each text NUL-terminated,
       one line after the other: one allocation for the whole list, not
       one per line. */
    char *text = 0;
    unsigned used = 0;
    unsigned room = 0;
    vector<unsigned> lines; /* where each kept line starts in text */
    unsigned dropped = 0;   /* past the bound: counted, not kept */
    int shown = 0;
    int pagesize = 0;
    bool numbered = false;
    bool done = true;    /* everything said, or no list since the connect */
    bool exists = false; /* shown since the connect */
};

enum { LINE_KIND, LINE_ALBUMARTIST, LINE_SHOWN };

/* The list being filled by an answer, which replaces the kept one only
   once the answer is complete: a request that fails leaves the player the
   list shown before.  The last numbered list, which "#N" picks from, and
   the last list of another kind when it was shown after it; "queue more"
   pages the one shown last. */
keptlist incoming, numbered, other;
keptlist *paged = &numbered;

void freelist(keptlist &l)
{
    delete[] l.text;
    l.text = 0;
    l.used = l.room = 0;
    vector<unsigned> none;
    l.lines.swap(none);
    l.dropped = 0;
    l.shown = 0;
    l.numbered = false;
    l.done = true;
    l.exists = false;
}

/* to takes from's lines; from is left empty. */
void movelist(keptlist &to, keptlist &from)
{
    freelist(to);
    to.text = from.text;
    to.used = from.used;
    to.room = from.room;
    to.lines.swap(from.lines);
    to.dropped = from.dropped;
    to.pagesize = from.pagesize;
    to.numbered = from.numbered;
    to.done = from.done;
    to.exists = true;
    from.text = 0;
    freelist(from);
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

/* One line of the given texts into incoming, or counted past the
   bound. */
void addline(mpdlinekind kind, bool albumartist, const char *shown, const char *name, const char *artist)
{
    keptlist &l = incoming;
    unsigned ns = (unsigned)strlen(shown), nn = (unsigned)strlen(name), na = (unsigned)strlen(artist);
    unsigned size = 2 + ns + 1 + nn + 1 + na + 1;
    if (l.lines.length() >= MPDLIST_MAXLINES || size < ns || !makeroom(size)) {
        l.dropped++;
        return;
    }
    l.lines.add(l.used);
    char *at = l.text + l.used;
    at[LINE_KIND] = (char)kind;
    at[LINE_ALBUMARTIST] = albumartist;
    at += LINE_SHOWN;
    memcpy(at, shown, ns + 1);
    memcpy(at += ns + 1, name, nn + 1);
    memcpy(at + nn + 1, artist, na + 1);
    l.used += size;
}

/* Folders before songs; the lines of every other list are of one kind. */
unsigned char group(const unsigned char *line)
{
    return line[LINE_KIND] == MPDLINE_SONG;
}

/* By group, then as a player reads the names (foldedtext.h); lines equal
   so keep the order the server sent them in. */
bool before(const unsigned char *a, const unsigned char *b)
{
    if (group(a) != group(b)) return group(a) < group(b);
    return mpdfoldedcompare((const char *)a + LINE_SHOWN, (const char *)b + LINE_SHOWN) < 0;
}

const char *const KINDNAMES[] = {"", "a folder", "a song", "an artist", "an album", "a playlist"};

}

void mpdlistforget()
{
    freelist(numbered);
    freelist(other);
    freelist(incoming);
    paged = &numbered;
}

void mpdlistbegin(int pagesize, bool isnumbered)
{
    freelist(incoming);
    incoming.pagesize = pagesize;
    incoming.numbered = isnumbered;
    incoming.done = false;
}

void mpdlistdrop()
{
    freelist(incoming);
}

void mpdlistadd(const char *text)
{
    addline(MPDLINE_TEXT, false, text, "", "");
}

void mpdlistaddname(mpdlinekind kind, const char *name, const char *artist, bool albumartist)
{
    fixedstr shown;
    if (kind == MPDLINE_FOLDER || kind == MPDLINE_SONG) {
        fixedstr decoded;
        mpdshowpath(shown, mpddecodeuri(decoded, name));
        /* "PATH/", whole, so that it can be typed to ls or add it */
        size_t n = strlen(shown);
        if (kind == MPDLINE_FOLDER && n < FIXEDSTR_SIZE - 1) {
            shown[n] = '/';
            shown[n + 1] = '\0';
        }
    } else {
        mpdshowname(shown, name);
    }
    addline(kind, albumartist, shown, name, artist ? artist : "");
}

unsigned mpdlistlength()
{
    return (unsigned)incoming.lines.length() + incoming.dropped;
}

void mpdlistsort()
{
    const unsigned char *text = (const unsigned char *)incoming.text;
    std::stable_sort(incoming.lines.buf, incoming.lines.buf + incoming.lines.length(),
                     [text](unsigned a, unsigned b) { return before(text + a, text + b); });
}

void mpdlistshow()
{
    if (incoming.numbered) {
        freelist(other);
        movelist(numbered, incoming);
        paged = &numbered;
    } else {
        movelist(other, incoming);
        paged = &other;
    }
    mpdlistpage();
}

void mpdlistpage()
{
    keptlist &kept = *paged;
    if (kept.done) {
        conmsgsafe(MSG_INFO, "no more");
        return;
    }
    int count = kept.lines.length();
    int end = count - kept.shown > kept.pagesize ? kept.shown + kept.pagesize : count;
    for (int i = kept.shown; i < end; i++) {
        const char *shown = kept.text + kept.lines[i] + LINE_SHOWN;
        if (kept.numbered)
            conmsgsafe(MSG_INFO, "%d: %s", i + 1, shown);
        else
            conmsgsafe(MSG_INFO, "%s", shown);
    }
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

static void readline(const char *at, mpdlistline &line)
{
    line.kind = (mpdlinekind)at[LINE_KIND];
    line.albumartist = at[LINE_ALBUMARTIST] != 0;
    line.shown = at + LINE_SHOWN;
    line.name = line.shown + strlen(line.shown) + 1;
    line.artist = line.name + strlen(line.name) + 1;
}

bool mpdlistfindshown(const char *text, mpdlistline &line)
{
    if (!numbered.exists) return false;
    for (int i = 0; i < numbered.lines.length(); i++) {
        const char *at = numbered.text + numbered.lines[i];
        mpdlinekind kind = (mpdlinekind)at[LINE_KIND];
        const char *shown = at + LINE_SHOWN;
        size_t n = strlen(shown);
        bool same = strcmp(shown, text) == 0 ||
                    (kind == MPDLINE_FOLDER && n > 1 && shown[n - 1] == '/' && strncmp(shown, text, n - 1) == 0 &&
                     text[n - 1] == '\0');
        if ((kind == MPDLINE_FOLDER || kind == MPDLINE_SONG) && same) {
            readline(at, line);
            return true;
        }
    }
    return false;
}

mpdpick mpdlistpick(const char *text, unsigned kinds, mpdlistline &line)
{
    if (text[0] != '#' || !text[1]) return MPDPICK_NONE;
    for (const char *p = text + 1; *p; p++)
        if (*p < '0' || *p > '9') return MPDPICK_NONE;
    if (!numbered.exists) {
        conmsgsafe(MSG_ERROR, "error: no list");
        return MPDPICK_REFUSED;
    }
    /* Past the int range a number saturates, which no list reaches. */
    unsigned n = (unsigned)readint(text + 1);
    if (n == 0 || n > (unsigned)numbered.lines.length()) {
        conmsgsafe(MSG_ERROR, "error: no such line %s", text + 1);
        return MPDPICK_REFUSED;
    }
    const char *at = numbered.text + numbered.lines[n - 1];
    readline(at, line);
    if (!(kinds & (1u << line.kind))) {
        bool one = (kinds & (kinds - 1)) == 0;
        if (one)
            conmsgsafe(MSG_ERROR, "error: line %u is not %s", n, KINDNAMES[__builtin_ctz(kinds)]);
        else
            conmsgsafe(MSG_ERROR, "error: no such line %u", n);
        return MPDPICK_REFUSED;
    }
    return MPDPICK_FOUND;
}

}
