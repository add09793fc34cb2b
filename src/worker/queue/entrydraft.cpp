#include "entrydraft.h"

#include "entrytags.h"

#include <mpd/client.h>
#include <stdlib.h>
#include <string.h>

namespace melodeck {

void mpddraftbegin(mpdentrydraft &draft)
{
    draft.id = 0;
    draft.seconds = 0;
    draft.duration[0] = '\0';
    for (int i = 0; i < MPDENTRY_TAGS; i++) draft.has[i] = false;
    for (int i = 0; i < MPDENTRY_EXTRAS; i++) draft.hasextra[i] = false;
    draft.hasfile = false;
}

/* value into to, as far as mpdentrypack may keep: one byte past the
   limit, so that it cuts where a character starts. */
static void keep(char *to, const char *value)
{
    size_t n = strnlen(value, MPDENTRY_TAGMAX + 1);
    memcpy(to, value, n);
    to[n] = '\0';
}

/* Milliseconds of a "duration" value, as the library computes them (1000
   times atof); a value outside what an unsigned holds counts as none
   instead of the undefined conversion. */
static unsigned millisof(const char *value)
{
    double ms = 1000 * atof(value);
    return ms >= 0 && ms < 4294967296.0 ? (unsigned)ms : 0;
}

/* atoi's value, as the library reads "Id" and "Time"; plain digits, all
   that mpd sends, without the C library's general conversion, which costs
   more than the rest of a line. */
/* An extra tag's value, when the formats show it. */
static void keepextra(mpdentrydraft &draft, int i, const char *value)
{
    if (!(mpdentryextras & (1u << i)) || draft.hasextra[i]) return;
    keep(draft.extras[i], value);
    draft.hasextra[i] = true;
}

static unsigned numberof(const char *value)
{
    unsigned n = 0;
    const char *p = value;
    for (; *p >= '0' && *p <= '9' && p - value < 9; p++) n = n * 10 + (unsigned)(*p - '0');
    return *p ? (unsigned)atoi(value) : n;
}

void mpddraftfeed(mpdentrydraft &draft, const mpd_pair *pair)
{
    const char *name = pair->name, *value = pair->value;
    if (!value[0]) return;
    /* by the first letter: most lines are none of these */
    int tag = -1;
    switch (name[0]) {
    case 'I':
        if (strcmp(name, "Id") == 0) draft.id = numberof(value);
        return;
    case 'T':
        if (strcmp(name, "Time") == 0) {
            draft.seconds = numberof(value);
            return;
        }
        if (strcmp(name, "Title") == 0) tag = 1;
        if (strcmp(name, "Track") == 0) tag = 4;
        break;
    case 'D':
        if (strcmp(name, "Date") == 0) keepextra(draft, 0, value);
        if (strcmp(name, "Disc") == 0) keepextra(draft, 2, value);
        return;
    case 'd':
        if (strcmp(name, "duration") == 0) {
            /* cut far past any duration mpd writes ("605.123") */
            strncpy(draft.duration, value, sizeof draft.duration - 1);
            draft.duration[sizeof draft.duration - 1] = '\0';
        }
        return;
    case 'A':
        if (strcmp(name, "Artist") == 0)
            tag = 0;
        else if (strcmp(name, "Album") == 0)
            tag = 2;
        else if (strcmp(name, "AlbumArtist") == 0)
            keepextra(draft, 1, value);
        break;
    case 'C':
        if (strcmp(name, "Comment") == 0)
            tag = 3;
        else if (strcmp(name, "Composer") == 0)
            keepextra(draft, 3, value);
        break;
    case 'G':
        if (strcmp(name, "Genre") == 0) tag = 5;
        break;
    case 'f':
        if (strcmp(name, "file") == 0 && !draft.hasfile) {
            keep(draft.file, value);
            draft.hasfile = true;
        }
        return;
    }
    if (tag < 0 || draft.has[tag]) return;
    keep(draft.tags[tag], value);
    draft.has[tag] = true;
}

mpdentry *mpddraftfinish(const mpdentrydraft &draft)
{
    const char *tags[MPDENTRY_TAGS], *extras[MPDENTRY_EXTRAS];
    for (int i = 0; i < MPDENTRY_TAGS; i++) tags[i] = draft.has[i] ? draft.tags[i] : 0;
    /* the default formats keep none: not even looked at */
    if (mpdentryextras)
        for (int i = 0; i < MPDENTRY_EXTRAS; i++) extras[i] = draft.hasextra[i] ? draft.extras[i] : 0;
    unsigned duration = draft.seconds;
    if (duration == 0 && draft.duration[0]) duration = (millisof(draft.duration) + 500u) / 1000u;
    return mpdentrypack(draft.id, duration, tags, draft.hasfile ? draft.file : 0, mpdentryextras ? extras : 0);
}

}
