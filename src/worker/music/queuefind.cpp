#include "queueedit.h"
#include "queueplay.h"

#include "keptlist.h"
#include "worker/announcewait.h"
#include "present/queuesong.h"
#include "shell/console.h"
#include "present/foldedtext.h"
#include "shell/queueentry.h"
#include "shell/state.h"
#include "shell/stringformatter.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

/* Where an entry's tags lie, one after the other in its record, and its
   file's name: the part after the last '/' of a library file, a stream's
   whole URL.

   The processing thread is the cached queue's only writer, so its own
   reads need no lock: nothing changes the queue while it runs, and the
   game thread, which only reads, never waits on a search. */
static bool entrymatches(const mpdentry &entry, const mpdfoldedneedle &needle)
{
    /* The six tags an entry keeps are the ones its text shows, laid end
       to end in the record with the file after them, each ended by its
       NUL, which no match crosses. */
    const unsigned char *text = (const unsigned char *)entry.text;
    unsigned tagsend = entry.fileat;
    if (!tagsend) {
        unsigned last = 0;
        for (unsigned short at : entry.tagat)
            if (at > last) last = at;
        tagsend = last ? last + (unsigned)strlen(entry.text + last) : 1;
    }
    if (mpdfoldedcontains(text + 1, text + tagsend, needle)) return true;
    const char *file = mpdentryfile(entry);
    if (!file) return false;
    size_t length = strlen(file);
    const char *slash = (const char *)memrchr(file, '/', length);
    const char *name = slash && !mpdentryisstream(entry) ? slash + 1 : file;
    return mpdfoldedcontains((const unsigned char *)name, (const unsigned char *)file + length, needle);
}

/* The text searched for, folded as the tags are. */
struct findneedle {
    mpdfoldedneedle folded;

    explicit findneedle(const char *arg) { mpdfoldneedle(folded, arg); }

    bool matches(int pos) const { return entrymatches(*mpdqueue[pos], folded); }
};

bool mpdqueuefind(const char *arg)
{
    findneedle needle(arg);

    fixedstr format;
    mpdcopyqfmt(format);

    mpdlistbegin(MPDLIST_FINDPAGE);
    for (int pos = 0; pos < mpdqueue.length(); pos++) {
        if (!needle.matches(pos)) continue;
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
    for (int pos = 0; pos < mpdqueue.length(); pos++)
        if (needle.matches(pos)) return pos;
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
