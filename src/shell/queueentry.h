/* melodeck: one entry of the cached play queue, as compact as its use
   allows.
 *
 * An entry is only ever read to show it (six tags and the duration) and to
 * be found again by its id when the server reports the queue's changes, so
 * it keeps just that, in one allocation: the id, the duration, whether it
 * is a stream, and the first value of each of the six tags in UTF-8, as
 * the server sent them. */
#ifndef MELODECK_QUEUEENTRY_H
#define MELODECK_QUEUEENTRY_H

#include "vector.h"

#include <mpd/tag.h>

struct mpd_song;

namespace melodeck {

enum { MPDENTRY_TAGS = 6 };

/* The tags an entry keeps, in their order in the record. */
extern const mpd_tag_type MPDENTRY_TAGTYPES[MPDENTRY_TAGS];

/* A value longer than this is cut (at a character's start): no answer line
   libmpdclient accepts comes near it, and the cut keeps every offset of the
   record within 16 bits. */
enum { MPDENTRY_TAGMAX = 8191 };

struct mpdentry {
    unsigned id;
    unsigned duration; /* seconds, as mpd_song_get_duration gives them */
    /* Where each tag's text starts in text; text[0] is the empty text
       that an absent tag points at. */
    unsigned short tagat[MPDENTRY_TAGS];
    /* a URI with a scheme ("http://..."): the only kind of song whose tags
       another client can set or clear */
    bool stream;
    char text[1]; /* the tags' texts, each NUL-terminated; the record is
                     allocated as long as they need */
};

/* A new record, not a stream; tags[i] is the value of MPDENTRY_TAGTYPES[i],
   null or empty when absent.  Freed with mpdentryfree. */
mpdentry *mpdentrypack(unsigned id, unsigned duration, const char *const tags[MPDENTRY_TAGS]);

/* The record of a song of the library's. */
mpdentry *mpdentryfromsong(const mpd_song *song);

void mpdentryfree(mpdentry *entry);

/* Whether a song of this URI is a stream, as the server tells them: a
   scheme in front ("http://", "https://"); a library path has none. */
bool mpdentryisstream(const char *uri);

/* The first value of tag in UTF-8; null when the entry has none (absent,
   empty, or a tag the record does not keep). */
const char *mpdentrytag(const mpdentry &entry, mpd_tag_type tag);

/* Frees every entry of entries, last first; the array keeps its room. */
void mpdfreeentries(vector<mpdentry *> &entries);

}

#endif
