/* melodeck: adding what a search of the library finds (processing
   thread) */
#ifndef MELODECK_SEARCHADD_H
#define MELODECK_SEARCHADD_H

#include <mpd/tag.h>

struct mpd_connection;

namespace melodeck {

struct tagsearch;

enum mpdsearchkind {
    SEARCH_ANYTAG,
    SEARCH_TAG,
    SEARCH_FILE, /* the song's path or URL */
};

/* One constraint of a search, its text in UTF-8. */
struct mpdsearchwhat {
    mpdsearchkind kind;
    mpd_tag_type tag; /* SEARCH_TAG: which */
    bool exact;       /* the value is text exactly; else it contains it, case ignored */
    const char *text;
};

/* Every library song the constraint matches, appended, or with
   aftercurrent placed right after the current song (the server's "+0",
   protocol 0.23.1 on), counted in addcount (addcount.h).  In one request
   from protocol 0.17 on (0.16 for an exact one), where the server adds
   what it finds; an older server, or one that refuses the request as
   unknown (remembered for the connection), is asked for the songs, which
   then go in with command lists.  False when the server refused it or
   the connection failed. */
bool mpdsearchadd(mpd_connection *conn, const mpdsearchwhat &what, bool aftercurrent);

/* The same for a search of one tag as the player typed it. */
bool mpdaddbytag(mpd_connection *conn, const tagsearch &search, bool aftercurrent);

/* The songs of every artist (tag MPD_TAG_ARTIST) or album artist
   (MPD_TAG_ALBUM_ARTIST) whose name holds typed, both folded as a search
   of the cached queue folds them, case and marks ignored ("artist:dvorak"
   finds "Dvořák"): the names found in the library's list of them
   (artistnames.h), then each one's songs added exactly, one request a
   name.  A server older than protocol 0.16, or a text found in more
   names than are kept, is searched by the server instead. */
bool mpdaddartist(mpd_connection *conn, mpd_tag_type tag, const char *typed, bool aftercurrent);

}

#endif
