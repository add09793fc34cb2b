/* The one-shot modes and the status line against a real mpd (0.23: single
   has its one-shot, consume has not), each mode checked with mpc. */
#include "musichost.h"

using namespace paramtest;
using namespace musictest;

namespace {

class modes : public queueeditbase {
protected:
    explicit modes(const testsupport::mpdserveroptions &options = testsupport::mpdserveroptions())
        : queueeditbase(options)
    {
    }

    void SetUp() override
    {
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    void command(const char *name, const char *value = "")
    {
        setoutcome r = set(name, value);
        EXPECT_EQ(r.result, 1) << name << " " << value;
        EXPECT_TRUE(r.lines.empty()) << name << " " << value;
    }

    /* "status" as setparam prints it and getparam answers it, once both
       say want. */
    bool statusis(const std::string &want)
    {
        if (!waitanswer("status", "", want)) return false;
        setoutcome r = set("status");
        EXPECT_EQ(r.result, 1);
        return r.lines == std::vector<printed>{reply(want)};
    }
};

}

TEST_F(modes, singleoneshotuntilthesongends)
{
    command("single", "oneshot");
    EXPECT_TRUE(waituntil([&] { return mpcmode(server, "single") == "once"; })) << mpcmodeline(server);
    EXPECT_TRUE(waitanswer("single", "", "2"));
    EXPECT_EQ(set("single").lines, std::vector<printed>{reply("2")});
    command("single", "ON");
    EXPECT_TRUE(waituntil([&] { return mpcmode(server, "single") == "on"; }));
    EXPECT_TRUE(waitanswer("single", "", "1"));
    command("single", "0");
    EXPECT_TRUE(waitanswer("single", "", "0"));

    /* The last seconds of the untagged song (29 s): at its end the server
       pauses (before the next song) and puts single off, which the plug-in
       follows. */
    command("play", "3");
    ASSERT_TRUE(waituntil([&] { return mpcstate(server) == "playing" && mpcposition(server) == 3; }));
    command("seek", "0:27");
    command("single", "OneShot");
    EXPECT_TRUE(waitanswer("single", "", "2"));
    EXPECT_TRUE(waituntil([&] { return mpcstate(server) == "paused"; })) << mpcstate(server);
    EXPECT_EQ(mpcmode(server, "single"), "off");
    EXPECT_TRUE(waitanswer("single", "", "0"));
    EXPECT_TRUE(waitanswer("pause", "", "1"));
}

/* consume's one-shot came with mpd 0.24: this one refuses the word with its
   own reason, and keeps the connection and the mode. */
TEST_F(modes, consumeoneshotrefusedbyanolderserver)
{
    command("consume", "1");
    EXPECT_TRUE(waitanswer("consume", "", "1"));
    size_t from = host.linecount();
    command("consume", "oneshot");
    EXPECT_EQ(fenced(from),
              std::vector<printed>{threaderror("mpd command error (cmd: 13) (Boolean (0/1) expected: oneshot)")})
        << host.transcript();
    stillconnected(from);
    EXPECT_EQ(mpcmode(server, "consume"), "on");
    EXPECT_EQ(answer("consume"), "1");
}

TEST_F(modes, statusline)
{
    std::string vol = answer("vol");
    EXPECT_TRUE(statusis("stopped -/5 vol " + vol + "% -repeat -random -single -consume xfade 0"));
    command("play", "2");
    EXPECT_TRUE(statusis("playing 3/5 vol " + vol + "% -repeat -random -single -consume xfade 0"));
    command("vol", "40");
    command("repeat", "1");
    command("random", "on");
    command("single", "oneshot");
    command("xfade", "3");
    EXPECT_TRUE(statusis("playing 3/5 vol 40% repeat random single oneshot -consume xfade 3"));
    command("consume", "1");
    command("single", "0");
    command("pause", "1");
    EXPECT_TRUE(statusis("paused 3/5 vol 40% repeat random -single consume xfade 3"));
    EXPECT_TRUE(waituntil([&] { return mpcstate(server) == "paused"; }));
    /* Another client's edit: the length the status came with. */
    server.mpc({"add", "extra"});
    EXPECT_TRUE(statusis("paused 3/7 vol 40% repeat random -single consume xfade 3"));

    disconnect();
    setoutcome r = set("status");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lines, std::vector<printed>{reply("error: not connected")});
    EXPECT_EQ(answer("status"), "error: not connected");
}

namespace {

testsupport::mpdserveroptions nomixer()
{
    testsupport::mpdserveroptions o;
    o.mixer = testsupport::MIXER_NONE;
    return o;
}

class modesnomixer : public modes {
protected:
    modesnomixer() : modes(nomixer()) {}
};

}

TEST_F(modesnomixer, statuswithoutavolume)
{
    EXPECT_TRUE(statusis("stopped -/5 vol n/a -repeat -random -single -consume xfade 0"));
}
