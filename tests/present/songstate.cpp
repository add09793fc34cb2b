/*
 * Builds songs and statuses from name/value pairs and stands in for the plug-in's host, so tests
 * can set up a player and read back what it printed. The capture functions append to two global
 * vectors, which infotexts and the tests read afterwards. SetUp empties both and installs the host
 * before a test calls setplayer or addqueue.
 */
#include "songstate.h"

#include "hostapi.h"
#include "mpdtypes.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <stdarg.h>
#include <stdio.h>

using namespace melodeck;

std::vector<hostline> hostlines;
std::vector<std::string> hostresults;

std::vector<std::string> infotexts()
{
    std::vector<std::string> out;
    for (const hostline &l : hostlines) {
        EXPECT_TRUE(l.safe) << l.text;
        EXPECT_EQ(l.type, MSG_INFO) << l.text;
        EXPECT_EQ(l.text.compare(0, 10, "melodeck: "), 0) << l.text;
        // The prefix is 10 characters. The checks above don't stop the loop, so a text shorter
        // than that makes substr throw.
        out.push_back(l.text.substr(10));
    }
    return out;
}

mpd_song *makesong(const songpairs &pairs)
{
    bool named = !pairs.empty() && pairs[0].first == "file";
    mpd_pair file = {"file", named ? pairs[0].second.c_str() : "music/test.flac"};
    mpd_song *song = mpd_song_begin(&file);
    for (const songpair &p : pairs) {
        // Compared by address, so only the first pair is skipped, as mpd_song_begin already took
        // it.
        if (&p == &pairs[0] && named) continue;
        mpd_pair pair = {p.first.c_str(), p.second.c_str()};
        mpd_song_feed(song, &pair);
    }
    return song;
}

mpd_status *makestatus(const songpairs &pairs)
{
    mpd_status *status = mpd_status_begin();
    for (const songpair &p : pairs) {
        mpd_pair pair = {p.first.c_str(), p.second.c_str()};
        mpd_status_feed(status, &pair);
    }
    return status;
}

static std::string vformat(const char *format, va_list args)
{
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    return text;
}

static void captureconprint(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    hostlines.push_back({false, type, vformat(format, args)});
    va_end(args);
}

static void captureconprintsafe(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    hostlines.push_back({true, type, vformat(format, args)});
    va_end(args);
}

static void captureresult(const char *text)
{
    hostresults.push_back(text);
}

// Hooks not assigned here stay null.
static pluginhost capturehost()
{
    pluginhost host = {};
    host.conprint = captureconprint;
    host.conprintsafe = captureconprintsafe;
    host.setresult = captureresult;
    return host;
}

// Static because plughost keeps its address from SetUp to TearDown.
static pluginhost testhost = capturehost();

void presentstate::SetUp()
{
    connection.reset();
    plughost = &testhost;
    hostlines.clear();
    hostresults.clear();
}

void presentstate::TearDown()
{
    connection.reset();
    fixedstrcopy(connection.cpfmt, MPD_DEFAULTCPFMT);
    fixedstrcopy(connection.qfmt, MPD_DEFAULTQUEUEFMT);
    plughost = 0;
}

void presentstate::setplayer(int playstate, mpd_song *song, unsigned elapsed)
{
    // Indexed by playstate, so the words must follow the order of the MPDPLAY_ values.
    static const char *statewords[] = {"unknown", "stop", "play", "pause"};
    // The previous objects are freed first, so song must not be the one already held.
    if (connection.status) mpd_status_free(connection.status);
    if (connection.cursong) mpd_song_free(connection.cursong);
    connection.status = makestatus({{"volume", "75"},
                                    {"state", statewords[playstate]},
                                    {"elapsed", std::to_string(elapsed) + ".000"},
                                    {"bitrate", "320"}});
    connection.cursong = song;
    connection.playstate = playstate;
    connection.kbitrate = 320;
    connection.volume = 75;
    connection.connstate = MPDCONN_CONNECTED;
}

void presentstate::addqueue(mpd_song *song)
{
    // The entry is made before its source song is freed.
    mpdqueue.add(mpdentryfromsong(song));
    mpd_song_free(song);
}

std::string showbytes(const std::string &s)
{
    std::string out;
    // Unsigned, or byte F6 could be negative and print as FFFFFFF6. A backslash becomes \x5C, so
    // literal text can't pass for an escape.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}
