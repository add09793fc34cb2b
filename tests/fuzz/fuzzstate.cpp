/*
 * Builds the global player state that the fuzz targets run against and aborts on badly formed text
 * handed to the host. fuzzsetup installs the callbacks and fills the queue, fuzzplayer then sets
 * the state for one input, and fuzzdropcommands empties the command queue after it. Host, current
 * song and status outlive a single input.
 */
#include "fuzzstate.h"

#include "hostapi.h"
#include "mpdtypes.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

using namespace melodeck;

void fuzzchecktext(const char *text)
{
    if (!text || memchr(text, '\0', FIXEDSTR_SIZE) == 0) abort();
}

static void fuzzprint(int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Only this format has its arguments checked; with another one the format itself is checked
    // and the arguments are left unread.
    if (strcmp(format, "%s: %s") == 0) {
        fuzzchecktext(va_arg(args, const char *));
        fuzzchecktext(va_arg(args, const char *));
    } else {
        fuzzchecktext(format);
    }
    va_end(args);
}

static void fuzzresult(const char *text)
{
    fuzzchecktext(text);
}

static pluginhost fuzzhost;

// The caller owns the song: fuzzsetup frees its own after making an entry, fuzzplayer leaves its
// one in connection.
static mpd_song *song(const char *file, const char *artist, const char *title, const char *time)
{
    // libmpdclient starts a song only from a "file" pair.
    mpd_pair first = {"file", file};
    mpd_song *s = mpd_song_begin(&first);
    mpd_pair pairs[] = {{"Artist", artist}, {"Title", title}, {"Album", "Caf\xc3\xa9"},
                        {"Time", time},     {"Track", "7"},   {"Genre", "\xe2\x82\xac"}};
    for (mpd_pair &p : pairs) mpd_song_feed(s, &p);
    return s;
}

void fuzzsetup()
{
    static bool done;
    if (done) return;
    done = true;
    fuzzhost.conprint = fuzzprint;
    fuzzhost.conprintsafe = fuzzprint;
    fuzzhost.setresult = fuzzresult;
    plughost = &fuzzhost;
    for (int i = 0; i < 3; i++) {
        mpd_song *s = song("a.flac", "Bj\xc3\xb6rk", "J\xc3\xb3ga", "300");
        mpdqueue.add(mpdentryfromsong(s));
        mpd_song_free(s);
    }
}

void fuzzplayer(bool connected, int playstate)
{
    connection.connstate = connected ? MPDCONN_CONNECTED : MPDCONN_DISCONNECTED;
    connection.playstate = playstate;
    if (!connection.cursong) connection.cursong = song("b.flac", "Foo", "Bar", "200");
    if (!connection.status) {
        connection.status = mpd_status_begin();
        mpd_pair elapsed = {"elapsed", "65.000"};
        mpd_status_feed(connection.status, &elapsed);
    }
}

void fuzzdropcommands()
{
    while (!mpdcommands.empty()) delete mpdcommands.pop();
}
