/* Every parameter set and queried while connected to a real mpd, each
   request checked with mpc.  The queue holds the five test songs: Foo -
   Bar (180 s), Björk - Jóga (300 s), Sigur Rós - Hoppípolla (245 s), an
   untagged one (29 s) and a Greek one (60 s). */
#include "paramhost.h"

#include <gtest/gtest.h>

using namespace paramtest;

namespace {

class connected : public connectedhost {
protected:
    /* A request that queues a command: accepted, silent. */
    void command(const char *name, const char *value = "")
    {
        setoutcome r = set(name, value);
        EXPECT_EQ(r.result, 1) << name << " " << value;
        EXPECT_TRUE(r.lines.empty()) << name << " " << value;
    }

    bool serveris(const std::string &state, int pos)
    {
        return waituntil([&] { return mpcstate(server) == state && mpcposition(server) == pos; });
    }
};

}

TEST_F(connected, playpausestopnextprevseek)
{
    EXPECT_EQ(answer("stop"), "1");
    command("play");
    ASSERT_TRUE(serveris("playing", 0));
    EXPECT_TRUE(waitanswer("play", "", "1"));
    EXPECT_EQ(answer("pause"), "0");
    EXPECT_EQ(answer("stop"), "0");
    EXPECT_TRUE(waitanswer("cp", "%A - %T", "Foo - Bar"));
    EXPECT_EQ(answer("queue", "curpos"), "0");

    command("pause", "1");
    ASSERT_TRUE(serveris("paused", 0));
    EXPECT_TRUE(waitanswer("pause", "", "1"));
    EXPECT_EQ(answer("play"), "0");
    EXPECT_EQ(answer("cp", "%s%T"), "(paused) Bar");
    command("pause");
    ASSERT_TRUE(serveris("playing", 0));

    command("next", "x");
    ASSERT_TRUE(serveris("playing", 1));
    EXPECT_TRUE(waitanswer("queue", "curpos", "1"));
    EXPECT_EQ(answer("cp", "%A"), "Bj\xF6rk");
    command("prev", "x");
    ASSERT_TRUE(serveris("playing", 0));

    command("play", "2");
    ASSERT_TRUE(serveris("playing", 2));
    EXPECT_TRUE(waitanswer("cp", "%T", "Hopp\xEDpolla"));
    command("seek", "50");
    /* Half of 245 s; the song plays on meanwhile. */
    EXPECT_TRUE(waituntil([&] { return mpcelapsed(server) >= 122; }));
    EXPECT_LT(mpcelapsed(server), 200);

    command("stop", "x");
    ASSERT_TRUE(serveris("stopped", -1));
    EXPECT_TRUE(waitanswer("stop", "", "1"));
    EXPECT_EQ(answer("play"), "0");
    EXPECT_EQ(answer("pause"), "0");
    EXPECT_EQ(answer("cp"), "stopped");
}

TEST_F(connected, volumeupdownmute)
{
    command("vol", "40");
    ASSERT_TRUE(waituntil([&] { return mpcvolume(server) == 40; }));
    EXPECT_TRUE(waitanswer("vol", "", "40"));
    EXPECT_EQ(answer("mute"), "0");
    setoutcome shown = set("vol");
    EXPECT_EQ(shown.result, 1);
    EXPECT_EQ(shown.lines, std::vector<printed>{reply("40")});

    command("volp", "ignored");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 45; }));
    command("volm");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 40; }));
    command("mute");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 0; }));
    EXPECT_TRUE(waitanswer("mute", "", "1"));
    EXPECT_EQ(answer("vol"), "0");
    command("mute");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 40; }));
    EXPECT_TRUE(waitanswer("mute", "", "0"));

    command("vol", "150");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 100; }));
    EXPECT_TRUE(waitanswer("vol", "", "100"));
    /* Mute answers for any volume of 0, not only a muted one. */
    command("vol", "-105");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 0; }));
    EXPECT_TRUE(waitanswer("mute", "", "1"));
    command("vol", "4294967336");
    EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == 100; }));
}

/* The settings that show their value when set empty. */
TEST_F(connected, crossfadeandmodes)
{
    struct step {
        const char *name;
        const char *value;
        const char *answer;
    } steps[] = {
        {"xfade", "5", "5"},     {"xfade", "99", "30"},   {"xfade", "-3", "0"},    {"xfade", "12s", "12"},
        {"consume", "1", "1"},   {"consume", "0", "0"},   {"random", "1", "1"},    {"random", "7", "1"},
        {"repeat", "1", "1"},    {"repeat", "off", "0"},  {"single", "1", "1"},    {"single", "0", "0"},
        {"random", "-1", "1"},   {"repeat", "2", "1"},
    };
    for (const step &s : steps) {
        command(s.name, s.value);
        std::string name = s.name;
        if (name == "xfade")
            EXPECT_TRUE(waituntil([&] { return std::to_string(mpccrossfade(server)) == s.answer; })) << s.value;
        else
            EXPECT_TRUE(waituntil([&] { return mpcmode(server, name) == (s.answer[0] == '1' ? "on" : "off"); }))
                << name << " " << s.value;
        EXPECT_TRUE(waitanswer(s.name, "", s.answer)) << name << " " << s.value;
        setoutcome shown = set(s.name);
        EXPECT_EQ(shown.result, 1);
        EXPECT_EQ(shown.lines, std::vector<printed>{reply(s.answer)}) << name;
    }
}

TEST_F(connected, queuelengthfollowstheserver)
{
    setoutcome r = set("queue", "length");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.lines, std::vector<printed>{reply("5")});
    server.setqueue({});
    EXPECT_TRUE(waitanswer("queue", "length", "0"));
    r = set("queue", "length");
    EXPECT_EQ(r.lines, std::vector<printed>{reply("0")});
    EXPECT_EQ(answer("queue", "get"), "error: invalid song position");
    r = set("queue", "get 0");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.lines, std::vector<printed>{reply("error: invalid song position")});
}

/* While the disconnect is on its way every player request is refused; the
   settings stay. */
TEST_F(connected, disconnect)
{
    command("cpfmt", "%T");
    command("verbose", "3");
    size_t from = host.linecount();
    command("disconnect", "ignored");
    ASSERT_TRUE(host.waitline("disconnected from mpd", from));
    EXPECT_EQ(host.count("melodeck: disconnected from mpd"), 1);
    EXPECT_FALSE(host.lines().back().fromcall);
    EXPECT_TRUE(host.lines().back().safe);
    EXPECT_EQ(answer("connect"), "0");
    EXPECT_EQ(answer("disconnect"), "1");
    EXPECT_EQ(set("play").lines, std::vector<printed>{reply("error: not connected")});
    EXPECT_EQ(answer("cpfmt"), "%T");
    EXPECT_EQ(answer("verbose"), "1");
    EXPECT_EQ(mpcstate(server), "stopped");
}

/* A connect right behind a disconnect is accepted at once and wins. */
TEST_F(connected, disconnectthenconnectatonce)
{
    size_t from = host.linecount();
    /* Both accepted without a reply, though the processing thread may
       print its disconnect line while the connect is being asked for. */
    command("disconnect");
    command("connect", server.connectvalue().c_str());
    ASSERT_TRUE(host.waitline("successfully connected to mpd 127.0.0.1:" + std::to_string(server.port()), from))
        << host.transcript();
    EXPECT_TRUE(waitanswer("connect", "", "1"));
    command("play", "1");
    EXPECT_TRUE(serveris("playing", 1));
}
