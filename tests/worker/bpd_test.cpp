/* The plug-in against beets' BPD, a music server of its own that speaks
   MPD's protocol 0.16 and lacks much of what came since: what the player
   does is done with what it has (a search and adds for searchadd, a seek
   on the song's position for seekcur, entry by entry for a range, the
   output switched from its known state), what it cannot do at all is
   refused with its own words and the connection kept, a mute can be
   undone, "stopped" and a song just started are shown as meant, and the
   cached queue is the server's through another client's edits.  One BPD
   serves every test here; each starts from the same queue, stopped,
   every mode off.  Where BPD cannot run, every test says why and skips. */
#include "peerreplies.h"
#include "support/bpdserver.h"
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::vector<std::string> QUEUE = {"01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac",
                                        "extra/06-sixth.flac"};

/* The server's queue as song URIs. */
std::vector<std::string> serverfiles(const mpdserver &server)
{
    return bpdqueue(server.port());
}

std::vector<std::string> uris(const mpdserver &server, const std::vector<std::string> &files)
{
    std::vector<std::string> out;
    for (const std::string &f : files) out.push_back(server.songuri(f));
    return out;
}

std::vector<std::string> cachedfiles(testhost &host)
{
    std::vector<std::string> out;
    int n = std::stoi(host.getparam("queue", "length"));
    for (int i = 0; i < n; i++) out.push_back(host.getparam("queue", "get " + std::to_string(i) + " %f"));
    return out;
}

/* UTF-8 into the game's 8-bit set, for the URIs of these songs. */
std::string latin1(const std::string &utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); i++) {
        unsigned char c = (unsigned char)utf8[i];
        if (c >= 0xC0 && i + 1 < utf8.size())
            out += (char)(((c & 0x1F) << 6) | ((unsigned char)utf8[++i] & 0x3F));
        else
            out += (char)c;
    }
    return out;
}

/* Waits until the cached queue is the server's, entry by entry, and not
   reloading. */
::testing::AssertionResult followsserver(testhost &host, const mpdserver &server)
{
    std::vector<std::string> want, got;
    if (waituntil([&] {
            want.clear();
            for (const std::string &f : serverfiles(server)) want.push_back(latin1(f));
            got = cachedfiles(host);
            return got == want && host.getparam("queue", "busy") == "0";
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cached " << ::testing::PrintToString(got) << " server "
                                         << ::testing::PrintToString(want);
}

::testing::AssertionResult keptconnection(testhost &host, size_t from = 0)
{
    if (host.getparam("connect") != "1") return ::testing::AssertionFailure() << "not connected";
    for (const std::string &t : host.texts(from))
        if (t.find("disconnected from mpd") != std::string::npos || t.find("mpd command error") != std::string::npos)
            return ::testing::AssertionFailure() << t;
    return ::testing::AssertionSuccess();
}

class bpd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!bpdunavailable().empty()) return;
        mpdserveroptions o;
        o.program = PROGRAM_BPD;
        o.queue = QUEUE;
        server = new mpdserver(o);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!bpdunavailable().empty()) GTEST_SKIP() << bpdunavailable();
        ASSERT_NE(server, nullptr) << "BPD did not start";
        mpdserver &s = *server;
        s.mpc({"stop"});
        for (const char *mode : {"random", "repeat", "single", "consume"}) s.mpc({mode, "off"});
        s.mpc({"volume", "50"});
        s.setqueue(QUEUE);
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectserver(host, s));
    }
    void TearDown() override
    {
        if (!HasFailure() || !server) return;
        std::string l = server->log();
        if (l.size() > 4000) l = l.substr(l.size() - 4000);
        fprintf(stderr, "--- BPD's log ---\n%s--- end of BPD's log ---\n", l.c_str());
    }

    /* "queue" value, then the line waited for; the connection kept and
       no error line on the way. */
    void queue(const std::string &value, const std::string &line)
    {
        SCOPED_TRACE(value);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("queue", value), 1);
        EXPECT_TRUE(host.waitline(plugintext(line), from)) << host.transcript();
        EXPECT_TRUE(keptconnection(host, from));
    }

    static mpdserver *server;
    testhost host;
};

mpdserver *bpd::server = nullptr;

}

/* Connected, the cached queue is the server's; another client's edits
   (an add, a delete, a move, a clear and a refill) each show in it. */
TEST_F(bpd, followsanotherclientsedits)
{
    mpdserver &s = *server;
    ASSERT_TRUE(followsserver(host, s));
    EXPECT_EQ(host.getparam("queue", "get 0 %A - %T [%t]"), "Foo - Bar [3:00]");
    struct edit {
        const char *what;
        std::function<void()> make;
    } edits[] = {
        {"an add", [&] { s.mpc({"add", s.songuri("extra/07-seventh.flac")}); }},
        {"the first deleted", [&] { s.mpc({"del", "1"}); }},
        {"a move", [&] { s.mpc({"move", "1", "4"}); }},
        {"a clear", [&] { s.mpc({"clear"}); }},
        {"a refill", [&] { s.setqueue(QUEUE); }},
    };
    for (const edit &e : edits) {
        SCOPED_TRACE(e.what);
        std::vector<std::string> before = serverfiles(s);
        e.make();
        ASSERT_NE(serverfiles(s), before);
        EXPECT_TRUE(followsserver(host, s));
        EXPECT_TRUE(keptconnection(host));
    }
}

/* searchadd, which BPD lacks: its search, and the songs found added. */
TEST_F(bpd, addsbysearch)
{
    mpdserver &s = *server;
    queue("add \xD6konom", "added 2 songs");
    queue("add J\xF3ga", "added 1 song");
    queue("add zz top", "no songs found for zz top");
    EXPECT_EQ(serverfiles(s), uris(s, {"01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac",
                                       "extra/06-sixth.flac", "extra/06-sixth.flac", "extra/07-seventh.flac",
                                       "02-second.flac"}));
    EXPECT_TRUE(followsserver(host, s));
}

/* An insert behind the current song: added at the end, then moved one
   entry at a time, since BPD reads no range. */
TEST_F(bpd, insertsafterthecurrentsong)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("play", "1"), 1);
    ASSERT_TRUE(waituntil([&] { return mpcstate(s) == "playing" && mpcposition(s) == 1; }));
    queue("insert \xD6konom", "added 2 songs");
    EXPECT_EQ(serverfiles(s), uris(s, {"01-first.flac", "02-second.flac", "extra/06-sixth.flac",
                                       "extra/07-seventh.flac", "03-third.flac", "04-fourth.flac",
                                       "extra/06-sixth.flac"}));
    queue("insert Bar", "added 1 song");
    EXPECT_EQ(serverfiles(s)[2], s.songuri("01-first.flac"));
    EXPECT_EQ(mpcposition(s), 1);
    EXPECT_TRUE(followsserver(host, s));
}

/* A run deleted entry by entry, the highest first; one past the end is
   the server's own refusal. */
TEST_F(bpd, deletesarun)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("queue", "del 1-2"), 1);
    EXPECT_TRUE(waituntil([&] {
        return serverfiles(s) == uris(s, {"01-first.flac", "04-fourth.flac", "extra/06-sixth.flac"});
    }));
    EXPECT_EQ(host.setparam("queue", "del 1-99"), 1);
    EXPECT_TRUE(waituntil([&] { return serverfiles(s) == uris(s, {"01-first.flac"}); }));
    EXPECT_TRUE(followsserver(host, s));
    EXPECT_TRUE(keptconnection(host));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "del 5-6"), 1);
    EXPECT_TRUE(host.waitline(errorline(20, "argument out of range"), from)) << host.transcript();
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* seekcur, which BPD lacks: a seek on the song's position. */
TEST_F(bpd, seeks)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("play", "0"), 1);
    /* BPD stops at a seek before its player knows the song's length */
    ASSERT_TRUE(waituntil([&] { return mpcstate(s) == "playing" && mpcelapsed(s) >= 1; }));
    EXPECT_EQ(host.setparam("seek", "50"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcelapsed(s) >= 90 && mpcelapsed(s) < 120; }));
    EXPECT_EQ(host.setparam("seek", "-60"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcelapsed(s) >= 30 && mpcelapsed(s) < 60; }));
    EXPECT_EQ(host.setparam("seek", "2:30"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcelapsed(s) >= 150 && mpcelapsed(s) < 170; }));
    EXPECT_EQ(mpcposition(s), 0);
    EXPECT_TRUE(keptconnection(host));
}

/* toggleoutput, which BPD lacks: the switch away from the state known.
   Its one output cannot be switched off: that, like its shuffle and its
   saved playlists, which it has not at all, is refused with its words. */
TEST_F(bpd, whatitcannotdoisrefusedwithitswords)
{
    struct refusal {
        const char *name;
        const char *value;
        std::string line;
    } refusals[] = {
        {"output", "0", errorline(36, "cannot disable this output")},
        {"queue", "shuffle", errorline(22, "unknown command \"shuffle\"")},
        {"queue", "playlists", errorline(23, "Stored playlists are disabled")},
        {"queue", "save mix", errorline(25, "Stored playlists are disabled")},
    };
    for (const refusal &r : refusals) {
        SCOPED_TRACE(std::string(r.name) + " " + r.value);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam(r.name, r.value), 1);
        EXPECT_TRUE(host.waitline(r.line, from)) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_FALSE(host.hasline("disconnected from mpd", from));
    }
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("output", "0 1"), 1);
    EXPECT_TRUE(host.waitline(plugintext("0: gstreamer (on)"), from)) << host.transcript();
    EXPECT_TRUE(keptconnection(host, from));
}

/* BPD leaves the volume out of its status at 0: a mute is still read as
   0, and a second one brings the volume back. */
TEST_F(bpd, amutecanbeundone)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("vol", "40"), 1);
    ASSERT_TRUE(waituntil([&] { return mpcvolume(s) == 40 && host.getparam("vol") == "40"; }));
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("mute") == "1"; }));
    EXPECT_EQ(host.getparam("vol"), "0");
    /* a refresh or two later, still */
    EXPECT_EQ(host.setparam("queue", "find #fence#"), 1);
    EXPECT_TRUE(host.waitline(plugintext("no songs found for #fence#")));
    EXPECT_EQ(host.getparam("vol"), "0");
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(s) == 40 && host.getparam("vol") == "40"; }));
    EXPECT_EQ(host.getparam("mute"), "0");
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("mute") == "1"; }));
    EXPECT_EQ(host.setparam("vol", "+5"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(s) == 5 && host.getparam("vol") == "5"; }));
    EXPECT_TRUE(keptconnection(host));
}

/* BPD drops the song from its status once stopped: "stopped" comes from
   the state.  A song just started shows its own time, not the elapsed
   time of the one before. */
TEST_F(bpd, stoppedandanewsongareshownasmeant)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("verbose", "1"), 1);
    EXPECT_EQ(host.setparam("cpfmt", "%T [%e/%t]"), 1);
    EXPECT_EQ(host.setparam("play", "1"), 1);
    ASSERT_TRUE(waituntil([&] { return mpcstate(s) == "playing" && mpcposition(s) == 1 && mpcelapsed(s) >= 1; }));
    EXPECT_EQ(host.setparam("seek", "2:00"), 1);
    ASSERT_TRUE(waituntil([&] { return mpcelapsed(s) >= 120; }));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "searchplay Hopp"), 1);
    EXPECT_TRUE(host.waitline("Hopp", from)) << host.transcript();
    for (const std::string &t : host.texts(from)) {
        if (t.find("/4:05]") != std::string::npos) {
            EXPECT_NE(t.find("[0:0"), std::string::npos) << t;
        }
    }

    from = host.linecount();
    EXPECT_EQ(host.setparam("stop"), 1);
    EXPECT_TRUE(host.waitline(plugintext("stopped"), from)) << host.transcript();
    EXPECT_EQ(host.getparam("stop"), "1");
    EXPECT_EQ(host.count(plugintext("stopped")), 1);
    EXPECT_TRUE(keptconnection(host));
}
