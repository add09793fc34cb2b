/* melodeck: a search of one tag as the player types it, "TAG:TEXT" or
   "TAG=TEXT", read alike by the host thread (to refuse an empty text) and
   the processing thread (to search) */
#ifndef MELODECK_READTAGSEARCH_H
#define MELODECK_READTAGSEARCH_H

#include <mpd/tag.h>

namespace melodeck {

struct tagsearch {
    /* MPD_TAG_UNKNOWN for "file", the song's path or URL, which the
       server searches as no tag */
    mpd_tag_type tag;
    /* "TAG=TEXT": the tag is TEXT exactly; "TAG:TEXT": it contains TEXT,
       case ignored */
    bool exact;
    /* What follows the separator and the blanks behind it, into the typed
       text: "album: OK Computer" searches "OK Computer". */
    const char *text;
};

/* Whether typed begins with one of the names artist, albumartist, album,
   title, genre, date, composer, file, in lower case, right before a ':'
   or a '='; if so, fills search.  Any other word before the separator is
   no tag ("re:mix" is searched as text), and neither is a URL
   ("file:///music/a.flac", "http://host/"). */
bool readtagsearch(const char *typed, tagsearch &search);

}

#endif
