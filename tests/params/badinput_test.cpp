/* Bad input from the console: values of 10,000 bytes for every parameter,
   printf directives where a text is formatted, names that are no names.
   Each gets a clear reply, nothing crashes, and what was asked for before
   and after still works. */
#include "paramhost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <map>

using namespace paramtest;

namespace {

const std::string DIGITS(10000, '9');
/* What a console line or answer can hold: 259 bytes of text. */
enum { TEXTMAX = 259 };

class badinput : public connectedhost {};

bool fits(const std::vector<printed> &lines)
{
    for (const printed &l : lines)
        if (l.text.size() > 10 + TEXTMAX) return false;
    return true;
}

}

/* Numbers saturate, texts are cut; the commands that take no value ignore
   it.  Each command is seen done before the next is asked for.  "play" is left to the end: a position
   past the queue is the server's to refuse. */
TEST_F(badinput, tenthousandbytevalues)
{
    ASSERT_EQ(set("play", "0").result, 1);
    ASSERT_TRUE(waitanswer("play", "", "1"));
    int barrier = 0;
    /* A crossfade of its own number that reached the server: whatever was
       queued before it has run. */
    auto settle = [&] {
        barrier++;
        EXPECT_EQ(set("xfade", std::to_string(barrier)).result, 1);
        return waituntil([&] { return mpccrossfade(server) == barrier; });
    };
    std::map<std::string, std::function<bool()>> done = {
        {"stop", [&] { return waitanswer("stop", "", "1"); }},
        {"xfade", [&] { return waituntil([&] { return mpccrossfade(server) == 30; }); }},
        {"vol", [&] { return waituntil([&] { return mpcvolume(server) == 100; }); }},
        {"mute", [&] { return waituntil([&] { return mpcvolume(server) == 0; }); }},
    };
    for (const char *mode : {"consume", "random", "repeat", "single"})
        done[mode] = [&, mode] { return waituntil([&] { return mpcmode(server, mode) == "on"; }); };
    for (const char *name : {"pause", "next", "prev", "seek", "volp", "volm"}) done[name] = settle;

    /* In the order of the list, but with the stop last: the server takes
       no "next" while stopped. */
    std::vector<std::string> names;
    for (const std::string &name : parameternames(host))
        if (name != "play" && name != "disconnect" && name != "stop") names.push_back(name);
    names.push_back("verbose");
    names.push_back("stop");
    for (const std::string &name : names) {
        setoutcome r = set(name, DIGITS);
        EXPECT_TRUE(fits(r.lines)) << name;
        if (name == "connect") {
            EXPECT_EQ(r.lines, std::vector<printed>{reply("error: already connected ...")});
        } else if (name == "queue") {
            EXPECT_EQ(r.lines, std::vector<printed>{reply("error: invalid subcommand")});
        } else if (name == "seek") {
            /* Far more than 100 per cent; the value is cut with the line. */
            const std::string refusal = "error: invalid number: ";
            EXPECT_EQ(r.lines, std::vector<printed>{reply(refusal + DIGITS.substr(0, TEXTMAX - refusal.size()))});
        } else if (name != "cp") {
            EXPECT_TRUE(r.lines.empty()) << name;
        }
        EXPECT_EQ(r.result, name == "connect" || name == "queue" || name == "seek" ? 0 : 1) << name;
        if (done.count(name)) {
            EXPECT_TRUE(done[name]()) << name << "\n" << host.transcript();
        }
        getoutcome a = get(name, DIGITS);
        EXPECT_EQ(a.answers, 1) << name;
        EXPECT_LE(a.answer.size(), (size_t)TEXTMAX) << name;
        EXPECT_EQ(answer("connect"), "1") << name;
    }
    EXPECT_EQ(answer("cpfmt"), DIGITS.substr(0, TEXTMAX));
    EXPECT_EQ(set("verbose", "").lines, std::vector<printed>{reply("2147483647")});
    /* Consume is on by now, so the server may have dropped a played song:
       the cached queue follows the server's, whatever its length. */
    auto serverlength = [&] {
        std::string list = server.mpc({"playlist"});
        return std::to_string(std::count(list.begin(), list.end(), '\n'));
    };
    EXPECT_TRUE(waituntil([&] { return answer("queue", "length") == serverlength(); }))
        << answer("queue", "length") << " cached, " << serverlength() << " on the server";

    /* The largest position is no entry of this queue: the server refuses
       it, and the connection stays. */
    size_t from = host.linecount();
    EXPECT_EQ(set("play", DIGITS).result, 1);
    ASSERT_TRUE(host.waitline("melodeck: mpd command error (cmd: 2) (", from)) << host.transcript();
    EXPECT_EQ(answer("connect"), "1");
    EXPECT_EQ(mpcstate(server), "stopped");
    from = host.linecount();
    EXPECT_EQ(set("disconnect").result, 1);
    ASSERT_TRUE(host.waitline("disconnected from mpd", from)) << host.transcript();

    /* A connect value of 10,000 bytes, mostly blanks. */
    std::string value = server.connectvalue();
    value.resize(10000, ' ');
    connect(value);
    from = host.linecount();
    EXPECT_EQ(set("disconnect", DIGITS).result, 1);
    EXPECT_TRUE(host.waitline("disconnected from mpd", from));
}

TEST_F(badinput, tenthousandbytenames)
{
    std::string name(10000, 'n');
    setoutcome r = set(name, "1");
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].text, "melodeck: error: unknown parameter " + std::string(TEXTMAX - 25, 'n'));
    EXPECT_EQ(get(name, "1").answer, "");
    EXPECT_EQ(set("queue", std::string(10000, ' ')).lines, std::vector<printed>{reply("error: invalid subcommand")});
    EXPECT_EQ(answer("queue", std::string(10000, ' ').c_str()), "error: invalid subcommand");
    EXPECT_EQ(answer("queue", ("get 1 " + std::string(10000, '%')).c_str()), std::string(126, '%'));
}

/* Directives are the plug-in's song directives wherever a format is
   expected, and plain text everywhere else: none reaches printf. */
TEST_F(badinput, printfdirectives)
{
    const std::string directives = "%s%n%x%%%d%l%*%9%$%hhn%1$s%-20s%999999999d%c";
    std::string longformat;
    while (longformat.size() < 10000) longformat += directives;

    EXPECT_EQ(set("cpfmt", longformat).result, 1);
    EXPECT_EQ(answer("cpfmt"), longformat.substr(0, TEXTMAX));
    ASSERT_EQ(set("play", "0").result, 1);
    ASSERT_TRUE(waitanswer("play", "", "1"));
    setoutcome shown = set("cp");
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_TRUE(fits(shown.lines));
    /* Not paused, so %s is empty; %n the track, %d the date, %c the
       comment (this server keeps none); any other letter stands for
       itself. */
    const std::string expanded = "1x%1996l*9$hhn1$s-20s999999999dno comment";
    EXPECT_EQ(shown.lines[0].text.rfind("melodeck: " + expanded + expanded, 0), 0u) << shown.lines[0].text;
    EXPECT_EQ(answer("cp").rfind(expanded + expanded, 0), 0u);
    std::string fromvalue = answer("cp", longformat.c_str());
    EXPECT_EQ(fromvalue.size(), (size_t)TEXTMAX);
    EXPECT_EQ(fromvalue.rfind(expanded + expanded, 0), 0u);

    EXPECT_EQ(set("cp", "%n%x%%%A%").lines, std::vector<printed>{info("1x%Foo")});
    EXPECT_EQ(answer("queue", "get 1 %n%x%%%A%s%"), "2x%Bj\xF6rk");
    EXPECT_EQ(set("%s%n%x", "%s%n").lines, std::vector<printed>{reply("error: unknown parameter %s%n%x")});
    EXPECT_EQ(set("queue", "%s%n%x").lines, std::vector<printed>{reply("error: invalid subcommand")});
    EXPECT_EQ(answer("%s%n", "%s%n"), "");
    EXPECT_EQ(set("verbose", "%n%s").lines, std::vector<printed>{reply("error: invalid number: %n%s")});
    EXPECT_EQ(answer("verbose"), "0");

    /* The announcement of a new song formats cpfmt too. */
    ASSERT_EQ(set("cpfmt", "%n%x%%%A%s%").result, 1);
    ASSERT_EQ(set("verbose", "1").result, 1);
    size_t from = host.linecount();
    ASSERT_EQ(set("next", "%s%n").result, 1);
    EXPECT_TRUE(host.waitline("melodeck: 2x%Bj\xF6rk", from)) << host.transcript();
    EXPECT_EQ(answer("connect"), "1");
}
