#include "entrydraft.h"

#include <mpd/client.h>
#include <stdlib.h>
#include <string.h>

namespace melodeck {

/* The names of MPDENTRY_TAGTYPES as the server sends them. */
static const char *const TAGNAMES[MPDENTRY_TAGS] = {"Artist", "Title", "Album", "Comment", "Track", "Genre"};

void mpddraftbegin(mpdentrydraft &draft)
{
    draft.id = 0;
    draft.seconds = 0;
    draft.millis = 0;
    for (int i = 0; i < MPDENTRY_TAGS; i++) draft.has[i] = false;
}

/* Milliseconds of a "duration" value, as the library computes them (1000
   times atof); a value outside what an unsigned holds counts as none
   instead of the undefined conversion. */
static unsigned millisof(const char *value)
{
    double ms = 1000 * atof(value);
    return ms >= 0 && ms < 4294967296.0 ? (unsigned)ms : 0;
}

void mpddraftfeed(mpdentrydraft &draft, const mpd_pair *pair)
{
    const char *name = pair->name, *value = pair->value;
    if (!value[0]) return;
    if (strcmp(name, "Id") == 0) {
        draft.id = (unsigned)atoi(value);
        return;
    }
    if (strcmp(name, "Time") == 0) {
        draft.seconds = (unsigned)atoi(value);
        return;
    }
    if (strcmp(name, "duration") == 0) {
        draft.millis = millisof(value);
        return;
    }
    for (int i = 0; i < MPDENTRY_TAGS; i++) {
        if (strcmp(name, TAGNAMES[i]) != 0) continue;
        if (!draft.has[i]) {
            /* one byte past the limit, so that mpdentrypack cuts it where
               a character starts */
            size_t n = strnlen(value, MPDENTRY_TAGMAX + 1);
            memcpy(draft.tags[i], value, n);
            draft.tags[i][n] = '\0';
            draft.has[i] = true;
        }
        return;
    }
}

mpdentry *mpddraftfinish(const mpdentrydraft &draft)
{
    const char *tags[MPDENTRY_TAGS];
    for (int i = 0; i < MPDENTRY_TAGS; i++) tags[i] = draft.has[i] ? draft.tags[i] : 0;
    unsigned duration = draft.seconds > 0 ? draft.seconds : (draft.millis + 500u) / 1000u;
    return mpdentrypack(draft.id, duration, tags);
}

}
