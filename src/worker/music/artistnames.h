/* melodeck: the library's own spellings of an artist the player typed or
   picked (processing thread) */
#ifndef MELODECK_ARTISTNAMES_H
#define MELODECK_ARTISTNAMES_H

#include "present/foldedtext.h"
#include "shell/vector.h"

#include <mpd/tag.h>

struct mpd_connection;

namespace melodeck {

/* What a value of the artist tags is compared with: the server's own
   text, exactly, for an artist picked by number; else the text typed in
   the game's character set, both folded as a search folds them
   (foldedtext.h), whole or, with contains, anywhere in the value:
   "radiohead" is "Radiohead", "dvorak" "Dvořák". */
struct mpdartistmatch {
    const char *exact; /* UTF-8, or null */
    mpdfoldedneedle typed;
    bool contains;

    mpdartistmatch(const char *exactname, const char *typedtext, bool anywhere);
    bool matches(const char *value) const;
};

/* A value of the artist or the album artist tag, as the server writes it
   (UTF-8). */
struct mpdartistname {
    mpd_tag_type tag; /* MPD_TAG_ARTIST or MPD_TAG_ALBUM_ARTIST */
    char *name;       /* owned */
};

/* Names kept of one search, so that a server that lists any number of
   them cannot grow the game's memory without end. */
enum { MPDARTIST_NAMESMAX = 256 };

/* Every value of tags (MPD_TAG_ARTIST, MPD_TAG_ALBUM_ARTIST or both, in
   that order) in the library that match matches, in one command list of
   the tags' values ("list"), compared here, since the server's own
   searches know no marks.  False when a request failed; names holds what
   was found, at most MPDARTIST_NAMESMAX (free it with
   mpdfreeartistnames). */
bool mpdfindartistnames(mpd_connection *conn, const mpdartistmatch &match, const mpd_tag_type *tags, int ntags,
                        vector<mpdartistname> &names);

void mpdfreeartistnames(vector<mpdartistname> &names);

}

#endif
