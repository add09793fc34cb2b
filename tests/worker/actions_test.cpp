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

/* "pause 1" and "pause 0" say what the player wants: said twice, they do
   not toggle back.  Each is followed by a crossfade that reaches the
   server, so that a repeated one is seen to have run. */
TEST_F(actions, pauseoneandzerosaywhattheplayerwants)
{
    playat(1);
    struct pausecase {
        const char *value;
        const char *state;
    } cases[] = {
        {"1", "paused"},   {"1", "paused"},  {"0", "playing"}, {"0", "playing"}, {"on", "paused"},
        {" yes ", "paused"}, {"off", "playing"}, {"", "paused"},  {"", "playing"},
    };
    int fade = 1;
    for (const pausecase &c : cases) {
        SCOPED_TRACE(std::string("pause '") + c.value + "'");
        EXPECT_EQ(host.setparam("pause", c.value), 1);
        settle(fade++);
        EXPECT_TRUE(serveris(c.state, 1));
    }
    /* A toggle and a "pause 1" pending together: paused either way. */
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", host.getparam("vol")), 1);
        EXPECT_EQ(host.setparam("pause"), 1);
        EXPECT_EQ(host.setparam("pause", "1"), 1);
    }
    settle(fade++);
    EXPECT_TRUE(serveris("paused", 1));
    /* Stopped, "pause 0" starts nothing. */
    EXPECT_EQ(host.setparam("stop"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("stop") == "1"; }));
    EXPECT_EQ(host.setparam("pause", "0"), 1);
    settle(fade++);
    EXPECT_EQ(mpcstate(server), "stopped");
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* A pause that changes the state announces the song; "pause 1" while
   paused and "pause 0" while playing change nothing and say nothing.  Two
   searches of the cached queue behind each: the second one's line comes
   after the refresh queued behind the pause, and its announcement. */
TEST_F(actions, apausethatchangesnothingsaysnothing)
{
    EXPECT_EQ(host.setparam("cpfmt", "%s%T"), 1);
    EXPECT_EQ(host.setparam("verbose", "1"), 1);
    playat(1);
    struct pausecase {
        const char *value;
        const char *state;
        std::vector<std::string> lines;
    } cases[] = {
        {"0", "playing", {}},
        {"1", "paused", {plugintext("(paused) J\xF3ga")}},
        {"1", "paused", {}},
        {"on", "paused", {}},
        {"0", "playing", {plugintext("J\xF3ga")}},
        {"off", "playing", {}},
        {"", "paused", {plugintext("(paused) J\xF3ga")}},
        {"", "playing", {plugintext("J\xF3ga")}},
    };
    const std::string FENCE = plugintext("no songs found for #fence#");
    for (const pausecase &c : cases) {
        SCOPED_TRACE(std::string("pause '") + c.value + "' to " + c.state);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("pause", c.value), 1);
        for (int i = 0; i < 2; i++) {
            size_t at = host.linecount();
            EXPECT_EQ(host.setparam("queue", "find #fence#"), 1);
            EXPECT_TRUE(host.waitline(FENCE, at));
        }
        std::vector<std::string> lines;
        for (const std::string &t : host.texts(from))
            if (t != FENCE) lines.push_back(t);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(mpcstate(server), c.state);
    }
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
        {0, "50", 89},   /* 180 s: the step 1.8 is 1.79999995 */
        {0, "99", 178},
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

/* A time into the song, or seconds from where it is: each seek is made
   while the song plays from a known point, the one before it in the same
   batch, so the relative one reads the elapsed time the server has when
   it runs, not the last refresh's.  The song plays on between the two for
   the time two requests take: well below the two seconds allowed, on a
   loaded machine too. */
TEST_F(actions, seektoatimeorbyseconds)
{
    struct seekcase {
        int pos;
        const char *from; /* a seek made first, or null */
        const char *value;
        int second;
    } cases[] = {
        {1, 0, "1:30", 90},            {1, 0, "4:50", 290},        {2, 0, " 0:07 ", 7},
        {1, 0, "0:02:03", 123},        {0, "1:00", "+30", 90},     {0, "1:00", "-15", 45},
        {1, "2:00", "-1:30", 30},      {1, "0:10", "+1:00", 70},   {1, "0:20", "-30", 0},
        {1, "0:20", "-99999999999", 0}, {2, "50", "+10s", 132},
    };
    for (const seekcase &c : cases) {
        SCOPED_TRACE(std::string(c.from ? c.from : "") + " then " + c.value);
        playat(c.pos);
        {
            connlockhold hold(host);
            EXPECT_EQ(host.setparam("vol", host.getparam("vol")), 1);
            if (c.from) {
                EXPECT_EQ(host.setparam("seek", c.from), 1);
            }
            EXPECT_EQ(host.setparam("seek", c.value), 1);
            EXPECT_EQ(host.setparam("pause"), 1);
        }
        EXPECT_TRUE(serveris("paused", c.pos));
        int at = mpcelapsed(server);
        EXPECT_GE(at, c.second);
        EXPECT_LE(at, c.second + 2);
    }
}

/* To or past the end the song ends, as it would by itself, and nothing
   is reported: the next song plays; after the last one the player stops,
   unless repeat is on.  Each seek follows its play at once, while the song
   has only just begun, when mpd itself refuses a seek past the end; and
   once the song plays, when it does not.  From the second song, of 300 s,
   which would not end by itself while the test waits. */
TEST_F(actions, seektoorpasttheendplaysthenextsong)
{
    struct endcase {
        int pos;
        const char *value;
        bool repeat;
        const char *state;
        int then;
    } cases[] = {
        {1, "100", false, "playing", 2},     {1, "+1000", false, "playing", 2}, {1, "2:00:00", false, "playing", 2},
        {1, "5:00", false, "playing", 2},    {1, "+500", false, "playing", 2},  {1, "5:01", false, "playing", 2},
        {1, "1:00:00", false, "playing", 2}, {4, "100", false, "stopped", -1},  {4, "+61", true, "playing", 0},
    };
    int fade = 1;
    for (bool begun : {false, true}) {
        for (const endcase &c : cases) {
            SCOPED_TRACE(std::string(c.value) + (begun ? " while playing" : " right after play") + " at " +
                         std::to_string(c.pos));
            if (host.getparam("repeat") != (c.repeat ? "1" : "0")) {
                EXPECT_EQ(host.setparam("repeat", c.repeat ? "1" : "0"), 1);
                EXPECT_TRUE(waituntil([&] { return host.getparam("repeat") == (c.repeat ? "1" : "0"); }));
            }
            size_t from = host.linecount();
            if (begun) {
                playat(c.pos);
            } else {
                EXPECT_EQ(host.setparam("play", std::to_string(c.pos)), 1);
            }
            EXPECT_EQ(host.setparam("seek", c.value), 1);
            /* every line of the seek is printed when the crossfade behind
               it has reached the server */
            settle(fade++ % 30);
            EXPECT_TRUE(waituntil([&] { return mpcstate(server) == c.state && mpcposition(server) == c.then; }))
                << mpcstate(server) << " " << mpcposition(server);
            for (const std::string &t : host.texts(from))
                EXPECT_EQ(t.find("mpd command error"), std::string::npos) << t;
            EXPECT_EQ(host.getparam("connect"), "1");
        }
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

/* A key held down on a command gives it faster than the server answers:
   every one is taken and none is lost, the repeats folded into the one
   pending (the thread stopped meanwhile by connlock, at a volume change
   to the volume the server has already). */
TEST_F(actions, akeyheldonacommandlosesnothing)
{
    EXPECT_EQ(host.setparam("vol", "30"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "30"; }));
    playat(0);
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", "30"), 1);
        for (int i = 0; i < 50; i++) EXPECT_EQ(host.setparam("volp"), 1) << i;
        for (int i = 0; i < 2; i++) EXPECT_EQ(host.setparam("next"), 1) << i;
        EXPECT_EQ(host.setparam("seek", "1:00"), 1);
        for (int i = 0; i < 3; i++) EXPECT_EQ(host.setparam("seek", "+10"), 1) << i;
        EXPECT_EQ(host.setparam("pause"), 1);
    }
    EXPECT_TRUE(serveris("paused", 2));
    EXPECT_EQ(mpcvolume(server), 100);
    int at = mpcelapsed(server);
    EXPECT_GE(at, 90);
    EXPECT_LE(at, 92);
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "100"; }));
    EXPECT_EQ(host.getparam("connect"), "1");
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
        {"37", 37},         {"150", 100},          {"60", 60},      {"4294967336", 100},
        {"0", 0},           {"3", 3},
    };
    for (const volcase &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(host.setparam("vol", c.arg), 1);
        EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == c.sent; }));
        EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == std::to_string(c.sent); }));
    }
}

/* "vol +N" and "vol -N" step from the volume the processing thread knows
   when it runs, as volp and volm do, within 0-100. */
TEST_F(actions, volumeupordownbyn)
{
    struct volcase {
        const char *arg;
        int sent;
    } cases[] = {
        {"40", 40},  {"+5", 45},   {"-5", 40},  {" +10 ", 50}, {"-3%", 47}, {"+60", 100},
        {"-150", 0},  {"+1", 1},   {"-1", 0},     {"+4294967336", 100},
        {"-4294967336", 0},
    };
    for (const volcase &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(host.setparam("vol", c.arg), 1);
        EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == std::to_string(c.sent) &&
                                           mpcvolume(server) == c.sent; }));
    }
    /* Steps pending together add up: each starts where the one before
       left the volume, not where the last refresh saw it. */
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", "20"), 1);
        EXPECT_EQ(host.setparam("vol", "+5"), 1);
        EXPECT_EQ(host.setparam("volp"), 1);
        EXPECT_EQ(host.setparam("vol", "+7"), 1);
        EXPECT_EQ(host.setparam("vol", "-2"), 1);
    }
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 35; }));
    settle(2);
    EXPECT_EQ(mpcvolume(server), 35);
    /* Another client's change, once a refresh has brought it, is where the
       next step starts. */
    server.mpc({"volume", "60"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "60"; }));
    EXPECT_EQ(host.setparam("vol", "-10"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 50; }));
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
    } cases[] = {{"12", 12}, {"45", 30}, {"-3", 0}, {"30", 30}, {"29", 29}, {" 0 ", 0}};
    for (const fadecase &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(host.setparam("xfade", c.arg), 1);
        EXPECT_TRUE(waituntil([&] { return mpccrossfade(server) == c.sent; }));
        EXPECT_TRUE(waituntil([&] { return host.getparam("xfade") == std::to_string(c.sent); }));
    }
}

/* Any number but 0 turns a mode on, 0 turns it off; and the words for
   them, in any case. */
TEST_F(actions, modesfollowthenumber)
{
    struct modecase {
        const char *arg;
        const char *shown;
    } cases[] = {{"2", "on"},   {"0", "off"},     {"1", "on"},   {"no", "off"},  {"-7", "on"},
                 {"OFF", "off"}, {" True ", "on"}, {"false", "off"}, {"Yes", "on"}, {" off", "off"},
                 {"on", "on"}};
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
