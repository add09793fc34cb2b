#include "queueedit.h"
#include "queueplay.h"

#include "foldlatin1.h"
#include "keptlist.h"
#include "worker/announcewait.h"
#include "present/queuesong.h"
#include "shell/console.h"
#include "present/decodeutf8.h"
#include "shell/queueentry.h"
#include "shell/state.h"
#include "shell/stringformatter.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

/* The one read of a cached entry's tag: its first value, in UTF-8 as the
   server sent it; null when the entry has none.

   The processing thread is the cached queue's only writer, so its own
   reads need no lock: nothing changes the queue while it runs, and the
   game thread, which only reads, never waits on a search. */
static const char *entrytag(int pos, mpd_tag_type type)
{
    return mpdentrytag(*mpdqueue[pos], type);
}

static void fold(unsigned char *text, size_t n)
{
    for (size_t i = 0; i < n; i++) text[i] = foldlatin1(text[i]);
}

/* A tag's text in the host's character set, folded; grown as needed and
   kept from one tag to the next. */
struct foldbuffer {
    unsigned char *buf = 0;
    size_t size = 0;

    ~foldbuffer() { delete[] buf; }

    /* value converted and folded; its length. */
    size_t take(const char *value, size_t len)
    {
        if (len > size) {
            delete[] buf;
            size = len * 2;
            buf = new unsigned char[size];
        }
        size_t n = decodeutf8(buf, len, (const unsigned char *)value, len, 0);
        fold(buf, n);
        return n;
    }
};

static bool entrymatches(int pos, const unsigned char *needle, size_t n, foldbuffer &text)
{
    /* The six tags an entry keeps are the ones its text shows. */
    for (mpd_tag_type type : MPDENTRY_TAGTYPES) {
        const char *value = entrytag(pos, type);
        if (!value) continue;
        /* The conversion never lengthens a text. */
        size_t len = strlen(value);
        if (len < n) continue;
        size_t got = text.take(value, len);
        if (got >= n && memmem(text.buf, got, needle, n)) return true;
    }
    return false;
}

/* The text searched for, folded as the tags are. */
struct findneedle {
    fixedstr text;
    size_t n;

    explicit findneedle(const char *arg)
    {
        fixedstrcopy(text, arg);
        n = strlen(text);
        fold((unsigned char *)text, n);
    }

    bool matches(int pos, foldbuffer &buffer) const
    {
        return entrymatches(pos, (const unsigned char *)text, n, buffer);
    }
};

bool mpdqueuefind(const char *arg)
{
    findneedle needle(arg);

    fixedstr format;
    mpdcopyqfmt(format);

    foldbuffer text;
    mpdlistbegin(MPDLIST_FINDPAGE);
    for (int pos = 0; pos < mpdqueue.length(); pos++) {
        if (!needle.matches(pos, text)) continue;
        /* Every match is kept as it shows now, so that "queue more" pages
           through what was found even after the queue has changed. */
        fixedstr entry, line;
        mpdqueuegetsong(pos, entry, FIXEDSTR_SIZE, format);
        stringformatter{line}("%d: %s", pos, entry);
        mpdlistadd(line);
    }
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no songs found for %s", arg);
    mpdlistshow();
    return true;
}

int mpdqueuefirstmatch(const char *arg)
{
    findneedle needle(arg);
    foldbuffer text;
    for (int pos = 0; pos < mpdqueue.length(); pos++)
        if (needle.matches(pos, text)) return pos;
    return -1;
}

bool mpdqueuesearchplay(const char *arg, bool &announcesong)
{
    int pos = mpdqueuefirstmatch(arg);
    if (pos < 0) {
        conmsgsafe(MSG_INFO, "no songs found for %s", arg);
        return true;
    }
    /* By its id: the entry found is the one played, even should another
       client have moved it since the cache was brought up to date. */
    announcesong = true;
    mpdannounceawait((int)mpdqueue[pos]->id);
    if (!mpdanswered(connection.conn, mpd_send_play_id(connection.conn, mpdqueue[pos]->id))) return false;
    fixedstr format, entry;
    mpdcopyqfmt(format);
    mpdqueuegetsong(pos, entry, FIXEDSTR_SIZE, format);
    conmsgsafe(MSG_INFO, "playing %d: %s", pos, entry);
    return true;
}

}
