/* The current-song text and its console line, in every connection and
   player state. */
#include "songstate.h"

#include "fixedstr.h"
#include "hostapi.h"
#include "mpdtypes.h"
#include "present/currentplaying.h"
#include "shell/state.h"

#include <mpd/client.h>

using namespace melodeck;

namespace {

// With 65 seconds of a 200 second song this gives 1:05/3:20 and 32%, the half percent dropped. The
// %s in front is empty while playing and "(paused) " while paused.
const char *FORMAT = "%s%A - %T [%e/%t] %p%%";
const songpairs FOOBAR = {{"Artist", "Foo"}, {"Title", "Bar"}, {"Time", "200"}};

struct statecase {
    int connstate;
    int playstate;
    bool hassong; /* a current song is held */
    std::string expected;
};

// The connection decides first, then the player state, then whether a song is held. Eight
// connected cases are written out; the loops add 3 * 4 * 2 = 24 more, so 32 in all.
std::vector<statecase> statecases()
{
    std::vector<statecase> cases = {
        {MPDCONN_CONNECTED, MPDPLAY_PLAY, true, "Foo - Bar [1:05/3:20] 32%"},
        {MPDCONN_CONNECTED, MPDPLAY_PAUSE, true, "(paused) Foo - Bar [1:05/3:20] 32%"},
        {MPDCONN_CONNECTED, MPDPLAY_STOP, true, "stopped"},
        {MPDCONN_CONNECTED, MPDPLAY_UNKNOWN, true, "stopped"},
        /* Between the status and the current-song request the server may
           have lost its song: nothing to format, so "stopped". */
        {MPDCONN_CONNECTED, MPDPLAY_PLAY, false, "stopped"},
        {MPDCONN_CONNECTED, MPDPLAY_PAUSE, false, "stopped"},
        {MPDCONN_CONNECTED, MPDPLAY_STOP, false, "stopped"},
        {MPDCONN_CONNECTED, MPDPLAY_UNKNOWN, false, "stopped"},
    };
    // Without a full connection the answer is the same whatever the player still holds, even a
    // playing song.
    for (int conn : {MPDCONN_DISCONNECTED, MPDCONN_DISCONNECTING, MPDCONN_CONNECTING})
        for (int play : {MPDPLAY_UNKNOWN, MPDPLAY_STOP, MPDPLAY_PLAY, MPDPLAY_PAUSE})
            for (bool song : {true, false}) cases.push_back({conn, play, song, "error: not connected"});
    return cases;
}

void PrintTo(const statecase &c, std::ostream *os)
{
    *os << "connstate " << c.connstate << " playstate " << c.playstate << (c.hassong ? " with song" : " without song");
}

// Both tables are indexed by the constants' numeric values, so their order must follow those
// values. The three parts together keep each test name unique.
std::string casename(const ::testing::TestParamInfo<statecase> &info)
{
    static const char *conns[] = {"disconnected", "disconnecting", "connecting", "connected"};
    static const char *plays[] = {"unknown", "stop", "play", "pause"};
    const statecase &c = info.param;
    return std::string(conns[c.connstate]) + "_" + plays[c.playstate] + (c.hassong ? "_song" : "_nosong");
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from presentstate.
class currentplaying : public presentstate, public ::testing::WithParamInterface<statecase> {
protected:
    void SetUp() override {
        presentstate::SetUp();
        const statecase &c = GetParam();
        // setplayer also leaves the connection connected, as the tests below rely on, so the
        // case's own connstate has to be stored after it.
        setplayer(c.playstate, c.hassong ? makesong(FOOBAR) : 0, 65);
        connection.connstate = c.connstate;
    }
};

TEST_P(currentplaying, text)
{
    fixedstr text;
    // The buffer passed in is also the return value, which lets callers use the call directly as a
    // string.
    EXPECT_EQ(mpdgetcurrentplaying(text, FIXEDSTR_SIZE, FORMAT), text);
    EXPECT_EQ(std::string(text), GetParam().expected);
}

/* A missing format means cpfmt. */
TEST_P(currentplaying, textwithcpfmt)
{
    fixedstrcopy(connection.cpfmt, FORMAT);
    fixedstr text;
    EXPECT_EQ(std::string(mpdgetcurrentplaying(text, FIXEDSTR_SIZE, 0)), GetParam().expected);
    EXPECT_EQ(std::string(mpdgetcurrentplaying(text, FIXEDSTR_SIZE, "")), GetParam().expected);
}

/* One informational line through conprintsafe, error words included: the
   song-change announcement prints from the processing thread, and during a
   pending disconnect it prints "error: not connected". */
TEST_P(currentplaying, consoleline)
{
    fixedstrcopy(connection.cpfmt, FORMAT);
    // The cast gives the list a single element type; a bare 0 would be an int and the loop would
    // not compile.
    for (const char *format : {FORMAT, (const char *)0, ""}) {
        // Each format must print exactly one line, so the line of the previous pass has to go
        // first.
        hostlines.clear();
        // The result is 1 even when the line printed is "stopped" or the error words.
        EXPECT_EQ(mpdshowcurrentplaying(format), 1);
        ASSERT_EQ(hostlines.size(), 1u);
        EXPECT_TRUE(hostlines[0].safe);
        EXPECT_EQ(hostlines[0].type, MSG_INFO);
        EXPECT_EQ(hostlines[0].text, "melodeck: " + GetParam().expected);
    }
    EXPECT_TRUE(hostresults.empty());
}

INSTANTIATE_TEST_SUITE_P(states, currentplaying, ::testing::ValuesIn(statecases()), casename);

// These tests set up their own state, so they run once each instead of once per statecase.
class currentplayingformat : public presentstate {};

TEST_F(currentplayingformat, givenformatbeatscpfmt)
{
    fixedstrcopy(connection.cpfmt, "cpfmt %T");
    setplayer(MPDPLAY_PLAY, makesong(FOOBAR), 65);
    fixedstr text;
    // No connstate is set here: setplayer has already made the connection count as connected.
    EXPECT_STREQ(mpdgetcurrentplaying(text, FIXEDSTR_SIZE, "given %T"), "given Bar");
    EXPECT_STREQ(mpdgetcurrentplaying(text, FIXEDSTR_SIZE, 0), "cpfmt Bar");
    mpdshowcurrentplaying("given %T");
    mpdshowcurrentplaying(0);
    ASSERT_EQ(hostlines.size(), 2u);
    EXPECT_EQ(hostlines[0].text, "melodeck: given Bar");
    EXPECT_EQ(hostlines[1].text, "melodeck: cpfmt Bar");
}

TEST_F(currentplayingformat, defaultcpfmt)
{
    // cpfmt is left as the fixture set it, so this pins the default format. The tags go in as
    // UTF-8 and come out in the game's single-byte set, \xC3\xB6 as \xF6, and 61 of 305 seconds is
    // exactly 20%.
    setplayer(MPDPLAY_PAUSE, makesong({{"Artist", "Bj\xC3\xB6rk"}, {"Title", "J\xC3\xB3ga"}, {"Time", "305"}}), 61);
    mpdshowcurrentplaying(0);
    ASSERT_EQ(hostlines.size(), 1u);
    EXPECT_EQ(showbytes(hostlines[0].text),
              showbytes("melodeck: \fs\f3\fs\fb(paused) \fr\f0Bj\xF6rk \f1- \f0J\xF3ga \f1[1:01/5:05] 20% \f9(75%)\fr"));
}

/* The words are cut like any text: size - 1 bytes and a terminator. */
TEST_F(currentplayingformat, wordsarecut)
{
    // Six bytes hold "error" and its terminator exactly, so this first call shows the uncut text.
    // With size 4, "stopped" keeps three letters.
    char text[6];
    EXPECT_STREQ(mpdgetcurrentplaying(text, sizeof text, 0), "error");
    connection.connstate = MPDCONN_CONNECTED;
    EXPECT_STREQ(mpdgetcurrentplaying(text, 4, 0), "sto");
    // A size of 1 leaves room for the terminator alone, which must replace the x.
    char one[1] = {'x'};
    EXPECT_STREQ(mpdgetcurrentplaying(one, 1, 0), "");
}

/* The console line holds at most 259 text bytes, however long the song's
   expansion. */
TEST_F(currentplayingformat, longlineiscut)
{
    setplayer(MPDPLAY_PLAY, makesong({{"Title", std::string(400, 'T')}}), 0);
    mpdshowcurrentplaying("%T");
    ASSERT_EQ(hostlines.size(), 1u);
    // The name in front isn't counted in the limit: 10 bytes of "melodeck: " and 259 of text.
    EXPECT_EQ(hostlines[0].text, "melodeck: " + std::string(259, 'T'));
}

}
