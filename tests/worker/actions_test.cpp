/* The player actions against a real mpd, each checked with mpc.  The queue
   holds the five test songs: 180, 300, 245, 29 and 60 s. */
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectserver(host, server));
    }

    /* Queue a crossfade of n seconds and wait until the server has it: every
       command queued before it has then been executed or discarded. */
    void settle(int n)
    {
        EXPECT_EQ(host.setparam("xfade", std::to_string(n)), 1);
        EXPECT_TRUE(waituntil([&] { return mpccrossfade(server) == n; }));
    }

    /* Play position pos and wait until a refresh stored it, so that the
       cached status and song describe it. */
    void playat(int pos)
    {
        EXPECT_EQ(host.setparam("play", std::to_string(pos)), 1);
        EXPECT_TRUE(waituntil([&] {
            return host.getparam("queue", "curpos") == std::to_string(pos) && host.getparam("play") == "1";
        }));
    }

    /* Seek, and pause right behind it: the volume change (to the volume
       the server has already) waits for connlock, so that the seek and the
       pause are both pending before the seek runs, and neither a refresh
       nor a late call of the test comes between them while the song plays
       on. */
    void seekthenpause(const char *percent)
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", host.getparam("vol")), 1);
        EXPECT_EQ(host.setparam("seek", percent), 1);
        EXPECT_EQ(host.setparam("pause"), 1);
    }

    bool serveris(const std::string &state, int pos)
    {
        return waituntil([&] { return mpcstate(server) == state && mpcposition(server) == pos; });
    }

    mpdserver server;
    testhost host;
};

}

TEST_F(actions, playresumesorstartsataposition)
{
    EXPECT_EQ(host.setparam("play"), 1);
    EXPECT_TRUE(serveris("playing", 0));
    EXPECT_EQ(host.setparam("play", "3"), 1);
    EXPECT_TRUE(serveris("playing", 3));
}

TEST_F(actions, pausetoggles)
{
    playat(1);
    EXPECT_EQ(host.setparam("pause"), 1);
    EXPECT_TRUE(serveris("paused", 1));
    EXPECT_EQ(host.setparam("pause"), 1);
    EXPECT_TRUE(serveris("playing", 1));
}

TEST_F(actions, prevandnext)
{
    playat(2);
    EXPECT_EQ(host.setparam("next"), 1);
    EXPECT_TRUE(serveris("playing", 3));
    EXPECT_EQ(host.setparam("prev"), 1);
    EXPECT_TRUE(serveris("playing", 2));
}

/* What was queued before the stop executed is never executed; the stop
   itself and what ran before it are. */
TEST_F(actions, stopdiscardswhatwaspending)
{
    playat(1);
    {
        /* the volume change waits for connlock, so everything after it is
           pending when the stop runs */
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", "30"), 1);
        EXPECT_EQ(host.setparam("stop"), 1);
        EXPECT_EQ(host.setparam("play", "3"), 1);
        EXPECT_EQ(host.setparam("random", "1"), 1);
        EXPECT_EQ(host.setparam("vol", "70"), 1);
    }
    /* the stop has discarded when it shows: only then is the marker safe */
    EXPECT_TRUE(waituntil([&] { return host.getparam("stop") == "1"; }));
    settle(9);
    EXPECT_EQ(mpcstate(server), "stopped");
    EXPECT_EQ(mpcvolume(server), 30);
    EXPECT_EQ(mpcmode(server, "random"), "off");
    EXPECT_EQ(host.getparam("vol"), "30");
}

/* A disconnect and a connect pending behind a stop are not discarded with
   the rest: connstate keeps telling the truth about the connection. */
TEST_F(actions, stopsparesdisconnectandconnect)
{
    mpdserver other;
    size_t from = host.linecount();
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", "30"), 1);
        EXPECT_EQ(host.setparam("stop"), 1);
        EXPECT_EQ(host.setparam("disconnect"), 1);
        EXPECT_EQ(host.setparam("connect", other.connectvalue()), 1);
    }
    EXPECT_TRUE(host.waitline(plugintext("successfully connected to mpd 127.0.0.1:" + std::to_string(other.port())),
                              from));
    EXPECT_TRUE(host.waitrefreshed(mpcvolume(other), mpcqueuelength(other)));
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.texts(from)[0], plugintext("disconnected from mpd"));
    EXPECT_EQ(host.setparam("vol", "44"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(other) == 44; }));
}

/* The target second is the percentage of the song's total time as the
   single-precision step makes it: 100 % of 180 s is 179.  The server is
   paused right after the seek, so the elapsed time mpc reads is the
   target. */
TEST_F(actions, seeklandsonthepercentageofthesong)
{
    struct seekcase {
        int pos;
        const char *percent;
        int second;
    } cases[] = {
        {1, "50", 150},  /* 300 s */
        {2, "50", 122},  /* 245 s */
        {0, "100", 179}, /* 180 s */
        {1, "75abc", 225},
    };
    for (const seekcase &c : cases) {
        SCOPED_TRACE(c.percent);
        playat(c.pos);
        seekthenpause(c.percent);
        EXPECT_TRUE(serveris("paused", c.pos));
        EXPECT_EQ(mpcelapsed(server), c.second);
    }
}

TEST_F(actions, seekwhilenotplayingdoesnothing)
{
    playat(1);
    seekthenpause("50");
    EXPECT_TRUE(serveris("paused", 1));
    EXPECT_TRUE(waituntil([&] { return host.getparam("pause") == "1"; }));
    EXPECT_EQ(host.setparam("seek", "10"), 1);
    settle(3);
    EXPECT_EQ(mpcstate(server), "paused");
    EXPECT_EQ(mpcelapsed(server), 150);

    EXPECT_EQ(host.setparam("stop"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("stop") == "1"; }));
    EXPECT_EQ(host.setparam("seek", "10"), 1);
    settle(4);
    EXPECT_EQ(mpcstate(server), "stopped");
}

/* Each value differs from the one before, so that waiting for it shows
   that its command was executed.  Numbers beyond the int range saturate
   alike in the 32-bit and the 64-bit build. */
TEST_F(actions, volumeisclamped)
{
    struct volcase {
        const char *arg;
        int sent;
    } cases[] = {
        {"37", 37}, {"150", 100}, {"-5", 0}, {"60", 60}, {"abc", 0}, {"4294967336", 100}, {"-4294967336", 0},
    };
    for (const volcase &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(host.setparam("vol", c.arg), 1);
        EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == c.sent; }));
        EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == std::to_string(c.sent); }));
    }
}

TEST_F(actions, volumestepsstopatthebounds)
{
    EXPECT_EQ(host.setparam("vol", "98"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 98; }));
    EXPECT_EQ(host.setparam("volp"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 100; }));
    EXPECT_EQ(host.setparam("vol", "3"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 3; }));
    EXPECT_EQ(host.setparam("volm"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 0; }));
    EXPECT_EQ(host.setparam("volp"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 5; }));
}

TEST_F(actions, mutesavesandrestoresthevolume)
{
    EXPECT_EQ(host.setparam("vol", "40"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 40; }));
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 0; }));
    EXPECT_TRUE(waituntil([&] { return host.getparam("mute") == "1"; }));
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 40; }));
    EXPECT_TRUE(waituntil([&] { return host.getparam("mute") == "0"; }));
}

TEST_F(actions, crossfadeisclamped)
{
    struct fadecase {
        const char *arg;
        int sent;
    } cases[] = {{"12", 12}, {"45", 30}, {"-3", 0}, {"30", 30}, {"29", 29}, {"x", 0}};
    for (const fadecase &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(host.setparam("xfade", c.arg), 1);
        EXPECT_TRUE(waituntil([&] { return mpccrossfade(server) == c.sent; }));
        EXPECT_TRUE(waituntil([&] { return host.getparam("xfade") == std::to_string(c.sent); }));
    }
}

/* Any number but 0 turns a mode on; 0 and what is no number turn it off. */
TEST_F(actions, modesfollowthenumber)
{
    struct modecase {
        const char *arg;
        const char *shown;
    } cases[] = {{"2", "on"}, {"0", "off"}, {"1", "on"}, {"abc", "off"}, {"-7", "on"}};
    for (const char *name : {"consume", "random", "repeat", "single"}) {
        for (const modecase &c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.arg);
            EXPECT_EQ(host.setparam(name, c.arg), 1);
            EXPECT_TRUE(waituntil([&] { return mpcmode(server, name) == c.shown; }));
            std::string stored = std::string(c.shown) == "on" ? "1" : "0";
            EXPECT_TRUE(waituntil([&] { return host.getparam(name) == stored; }));
        }
    }
}
