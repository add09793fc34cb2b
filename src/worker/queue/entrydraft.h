/* melodeck: a queue entry gathered from the lines of a listing
   (processing thread) */
#ifndef MELODECK_ENTRYDRAFT_H
#define MELODECK_ENTRYDRAFT_H

#include "shell/queueentry.h"

struct mpd_pair;

namespace melodeck {

/* What the record keeps of the song being read, read as libmpdclient's own
   song parser reads it, so that an entry shows what the song would: an
   empty value counts as none, a tag and "file" keep their first value,
   "Id", "Time" and "duration" their last.  Of the extra tags, those of
   mpdentryextras (entrytags.h) are kept, alike.  Nothing else is looked
   at: no time is parsed, no other tag kept.  Big (the longest values
   fit): one per listing, not per song. */
struct mpdentrydraft {
    unsigned id;
    unsigned seconds;  /* "Time" */
    /* "duration", converted only when "Time" gives no seconds: atof is the
       dearest call of the whole listing */
    char duration[32];
    bool has[MPDENTRY_TAGS];
    char tags[MPDENTRY_TAGS][MPDENTRY_TAGMAX + 2];
    bool hasfile;
    char file[MPDENTRY_TAGMAX + 2];
    bool hasextra[MPDENTRY_EXTRAS];
    char extras[MPDENTRY_EXTRAS][MPDENTRY_TAGMAX + 2];
};

/* Start over for the next song. */
void mpddraftbegin(mpdentrydraft &draft);

/* Take in one line of the song, its "file" line too. */
void mpddraftfeed(mpdentrydraft &draft, const mpd_pair *pair);

/* The record of what was taken in. */
mpdentry *mpddraftfinish(const mpdentrydraft &draft);

}

#endif
