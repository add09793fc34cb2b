/* melodeck: one entry of the cached play queue, as compact as its use
   allows.
 *
 * An entry is only ever read to show it (six tags, its file and the
 * duration) and to be found again by its id when the server reports the
 * queue's changes, so it keeps just that, in one allocation: the id, the
 * duration, the first value of each of the six tags and the file or URL,
 * in UTF-8 as the server sent them; and of the four tags more that a
 * format may show (date, album artist, disc, composer), those it has of
 * the ones the formats in use show, one byte telling which. */
#ifndef MELODECK_QUEUEENTRY_H
#define MELODECK_QUEUEENTRY_H

#include "vector.h"

#include <mpd/tag.h>

struct mpd_song;

namespace melodeck {

enum { MPDENTRY_TAGS = 6 };

/* The tags an entry keeps, in their order in the record. */
extern const mpd_tag_type MPDENTRY_TAGTYPES[MPDENTRY_TAGS];

/* The tags beyond the six that an entry keeps when a format shows them,
   each a bit of mpdentry::extras, in their order in the record. */
enum {
    MPDENTRY_DATE = 1,
    MPDENTRY_ALBUMARTIST = 2,
    MPDENTRY_DISC = 4,
    MPDENTRY_COMPOSER = 8,
    MPDENTRY_EXTRAS = 4,
};
extern const mpd_tag_type MPDENTRY_EXTRATYPES[MPDENTRY_EXTRAS];

/* A value longer than this is cut (at a character's start): no answer line
   libmpdclient accepts comes near it, and the cut keeps every offset of the
   record (six tags and the file) within 16 bits. */
enum { MPDENTRY_TAGMAX = 8191 };

struct mpdentry {
    unsigned id;
    unsigned duration; /* seconds, as mpd_song_get_duration gives them */
    /* Where each tag's text starts in text; text[0] is the empty text
       that an absent tag points at. */
    unsigned short tagat[MPDENTRY_TAGS];
    unsigned short fileat;
    /* The extra tags whose texts follow the file's (or the last of the
       six's), in the order of their bits, without offsets: only a format
       reads them, never a search. */
    unsigned char extras;
    char text[1]; /* the tags' texts, each NUL-terminated; the record is
                     allocated as long as they need */
};

/* A new record; tags[i] is the value of MPDENTRY_TAGTYPES[i], null or empty
   when absent, file the song's file or URL (null or empty: none known),
   extras[i] (when given) the value of MPDENTRY_EXTRATYPES[i], cut as the
   six are.  Freed with mpdentryfree. */
mpdentry *mpdentrypack(unsigned id, unsigned duration, const char *const tags[MPDENTRY_TAGS],
                       const char *file = 0, const char *const extras[MPDENTRY_EXTRAS] = 0);

/* The record of a song of the library's, with every extra tag it has. */
mpdentry *mpdentryfromsong(const mpd_song *song);

void mpdentryfree(mpdentry *entry);

/* The first value of tag in UTF-8, one of the six or of the extras; null
   when the entry has none (absent, empty, or a tag the record does not
   keep). */
const char *mpdentrytag(const mpdentry &entry, mpd_tag_type tag);

/* The file or URL in UTF-8; null when none was known. */
inline const char *mpdentryfile(const mpdentry &entry)
{
    return entry.fileat ? entry.text + entry.fileat : 0;
}

/* Whether the entry is a stream, as the server tells them: a scheme in
   front of its URL ("http://"); a file of the library has none.  The only
   kind of song whose tags another client can set or clear.  An entry of
   no known file counts as one. */
bool mpdentryisstream(const mpdentry &entry);

/* Frees every entry of entries, last first; the array keeps its room. */
void mpdfreeentries(vector<mpdentry *> &entries);

}

#endif
