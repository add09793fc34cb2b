/* The game thread never waits on the server: queue reads while a reload is
   held, deinit while the server holds or trickles a listing, and a listing
   that brings more than it was asked for.  Each case would hang the test
   (ctest's time-out) if the plug-in waited. */
#include "reliabilitycheck.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const char TWO_SONGS[] = "file: a.flac\nTime: 61\nTitle: Alpha\nfile: b.flac\nTime: 62\nTitle: Beta\nOK\n";
const char THREE_SONGS[] = "file: a.flac\nTime: 61\nTitle: Alpha\nfile: b.flac\nTime: 62\nTitle: Beta\n"
                           "file: c.flac\nTime: 63\nTitle: Gamma\nOK\n";

std::string queuestatus(int version, int length)
{
    return scriptedpeer::statusreply("playlist: " + std::to_string(version) +
                                     "\nplaylistlength: " + std::to_string(length) + "\n");
}

bool waitanswer(testhost &host, const char *name, const char *arg, const std::string &want)
{
    return waituntil([&] { return host.getparam(name, arg) == want; });
}

}

TEST(nowait, queuereadsanswerfromthelastqueuewhileareloadisheld)
{
    scriptedpeer peer;
    peer.answer("status", queuestatus(2, 2), 2); /* the connect's and the first refresh's */
    peer.answer("status", queuestatus(3, 3));
    peer.answer("playlistinfo", TWO_SONGS, 1);
    int gate = peer.hold("playlistinfo", THREE_SONGS);
    testhost host;
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(waitanswer(host, "queue", "length", "2")) << host.transcript();
    std::string second = host.getparam("queue", "get 1");
    EXPECT_NE(second.find("Beta"), std::string::npos) << second;

    /* The next refresh finds version 3 and the server holds its listing:
       every read answers at once, from the two songs. */
    ASSERT_TRUE(peer.waitheld(gate));
    EXPECT_EQ(host.getparam("queue", "busy"), "1");
    EXPECT_EQ(host.getparam("queue", "length"), "2");
    EXPECT_EQ(host.getparam("queue", "get 1"), second);
    EXPECT_EQ(host.getparam("queue", "get 2"), host.getparam("queue", "get 5"));

    peer.release(gate);
    ASSERT_TRUE(waitanswer(host, "queue", "busy", "0"));
    EXPECT_EQ(host.getparam("queue", "length"), "3");
    EXPECT_NE(host.getparam("queue", "get 2").find("Gamma"), std::string::npos);
}

/* A listing that never ends: one song every 10 ms of a queue of a hundred
   thousand, or a line the server never finishes (a byte every 50 ms, so
   that no time-out of the client ever runs out); and a command whose
   answer never finishes.  deinit returns all the same, and quietly. */
TEST(nowait, deinitendsareloadoracommandwhatevertheserverdoes)
{
    const struct {
        const char *what;
        const char *answered; /* what the peer trickles its answer to */
        const char *piece;
        int everyms;
        const char *name, *value; /* the request that makes the thread ask */
    } cases[] = {
        {"trickled songs", "playlistinfo", "file: s.flac\nTime: 1\n", 10, nullptr, nullptr},
        {"an unfinished line", "playlistinfo", "f", 50, nullptr, nullptr},
        {"a command's unfinished answer", "setvol", "f", 50, "vol", "30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        peer.answer("status", queuestatus(2, c.name ? 0 : 100000));
        peer.trickle(c.answered, c.piece, c.everyms);
        testhost host;
        connecthost(host, peer.connectvalue());
        if (c.name) {
            ASSERT_TRUE(waitanswer(host, "queue", "busy", "0"));
            ASSERT_EQ(host.setparam(c.name, c.value), 1);
        }
        std::string asked = c.answered;
        ASSERT_TRUE(peer.waitfor([&](const peerlog &log) {
            for (const std::string &line : log.lines)
                if (line.compare(0, asked.size(), asked) == 0) return true;
            return false;
        }));
        size_t from = host.linecount();
        EXPECT_EQ(host.deinit(), 0);
        std::vector<consoleline> lines = host.lines();
        EXPECT_EQ(lines.size(), from) << host.transcript();
        EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
    }
}

/* The status says three entries; the listing brings five thousand and
   three, or never stops.  That is a broken answer: the refresh fails and
   the plug-in disconnects, instead of taking in whatever comes. */
TEST(nowait, alistingthatbringsmorethanaskedfails)
{
    std::string overserved;
    for (int i = 0; i < 5003; i++) overserved += "file: s" + std::to_string(i) + ".flac\nTime: 1\n";
    overserved += "OK\n";
    for (bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "5,003 songs");
        scriptedpeer peer;
        peer.answer("status", queuestatus(2, 3));
        if (endless)
            peer.trickle("playlistinfo", "file: s.flac\nTime: 1\n", 1);
        else
            peer.answer("playlistinfo", overserved);
        testhost host;
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd")) << host.transcript();
        EXPECT_GE(countlines(host, "melodeck: mpd command error (cmd: 17)"), 1) << host.transcript();
        EXPECT_EQ(host.getparam("disconnect"), "1");
    }
}
