/*
 * Splits typed text at its first ':' or '=' and looks the part before it up in a fixed table.
 */
#include "readtagsearch.h"

#include <string.h>

namespace melodeck {

namespace {

struct tagname {
    const char *name;
    mpd_tag_type tag;
};

const tagname tagnames[] = {
    {"artist", MPD_TAG_ARTIST}, {"albumartist", MPD_TAG_ALBUM_ARTIST}, {"album", MPD_TAG_ALBUM},
    {"title", MPD_TAG_TITLE},   {"genre", MPD_TAG_GENRE},              {"date", MPD_TAG_DATE},
    {"composer", MPD_TAG_COMPOSER}, {"file", MPD_TAG_UNKNOWN},
};

}

bool readtagsearch(const char *typed, tagsearch &search)
{
    size_t n = strcspn(typed, ":=");
    if (!typed[n] || strncmp(typed + n, "://", 3) == 0) return false;
    for (const tagname &t : tagnames) {
        // The length test keeps "album" from matching the start of "albumartist:x", where n is 11.
        if (strlen(t.name) != n || strncmp(typed, t.name, n) != 0) continue;
        search.tag = t.tag;
        search.exact = typed[n] == '=';
        const char *text = typed + n + 1;
        while (*text == ' ' || *text == '\t') text++;
        // Points into typed, which must outlive search; an empty text still returns true.
        search.text = text;
        return true;
    }
    return false;
}

}
