/* The player's "disconnect" wins over whatever the server still sends:
   the request in flight ends at once as the disconnect, with its line
   alone, no error line, no retry, and the next connect finds the plug-in
   ready.  libmpdclient's time-out runs per read, not per answer, so each
   of these answers would keep the processing thread reading for ever. */
#include "reliabilitycheck.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace testsupport;

namespace {

const char LOST[] = "melodeck: disconnected from mpd";

/* How long the test watches that nothing follows: two and a half retry
   periods of one second.  An observation window, not a synchronisation. */
enum { QUIET_MS = 2500 };

std::vector<std::string> textssince(const testhost &host, size_t from)
{
    std::vector<std::string> texts;
    std::vector<consoleline> lines = host.lines();
    for (size_t i = from; i < lines.size(); i++) texts.push_back(lines[i].text);
    return texts;
}

}

TEST(disconnectcut, adisconnectendswhatevertheserverstillsends)
{
    const struct {
        const char *what;
        const char *name, *value; /* what the player asks for; none: the refresh */
        const char *answered;     /* the request whose answer never ends */
        const char *piece;
        int everyms;
    } cases[] = {
        {"endless artists", "queue", "artists", "list", "Artist: a\n", 1},
        {"an endless folder", "queue", "ls", "lsinfo", "directory: d\n", 1},
        {"endless playlists", "queue", "playlists", "listplaylists", "playlist: p\n", 1},
        {"the current song followed by endless pairs", nullptr, nullptr, "currentsong", "Title: t\n", 1},
        {"a command's answer dripped a byte every 200 ms", "vol", "30", "setvol", "A", 200},
        {"a listing's answer dripped a byte every 200 ms", "queue", "ls", "lsinfo", "d", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        /* the refresh's own answer once connected, then the endless one */
        if (!c.name) peer.answer("currentsong", "OK\n", 1);
        peer.trickle(c.answered, c.piece, c.everyms);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(host.waitrefreshed(50, 0));
        size_t sent = peer.received().size();
        if (c.name) {
            ASSERT_EQ(host.setparam(c.name, c.value), 1);
        } else {
            /* the next refresh: a queued command's */
            ASSERT_EQ(host.setparam("xfade", "3"), 1);
        }
        std::string asked = c.answered;
        ASSERT_TRUE(peer.waitfor([&](const peerlog &log) {
            for (size_t i = sent; i < log.lines.size(); i++)
                if (log.lines[i].compare(0, asked.size(), asked) == 0) return true;
            return false;
        }));
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("disconnect"), 1);
        ASSERT_TRUE(host.waitline(LOST, from)) << host.transcript();
        EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
        usleep(QUIET_MS * 1000);
        EXPECT_EQ(textssince(host, from), std::vector<std::string>{LOST}) << host.transcript();
        EXPECT_EQ(peer.log().accepted, 1) << "a retry";
        EXPECT_EQ(host.getparam("connect"), "0");
        EXPECT_EQ(host.getparam("disconnect"), "1");

        /* the player's next connect is served as any */
        scriptedpeer sane;
        connecthost(host, sane.connectvalue());
        EXPECT_TRUE(host.waitrefreshed(50, 0));
        EXPECT_EQ(host.getparam("connect"), "1");
    }
}

/* A "connect" typed right behind the "disconnect" connects again once the
   cut request has ended as the disconnect: one line for each, nothing
   else, and a command typed before the disconnect, still queued behind
   the endless answer, is not sent. */
TEST(disconnectcut, aconnectbehindthedisconnectconnectsagain)
{
    scriptedpeer peer;
    peer.trickle("list", "Artist: a\n", 1, 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(host.waitrefreshed(50, 0));
    size_t sent = peer.received().size();
    ASSERT_EQ(host.setparam("queue", "artists"), 1);
    ASSERT_TRUE(peer.waitfor([&](const peerlog &log) {
        return log.lines.size() > sent && log.lines.back().rfind("list ", 0) == 0;
    }));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("xfade", "3"), 1);
    EXPECT_EQ(host.setparam("disconnect"), 1);
    EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
    ASSERT_TRUE(waituntil([&] { return host.getparam("connect") == "1"; })) << host.transcript();
    ASSERT_TRUE(host.waitrefreshed(50, 0));
    usleep(QUIET_MS * 1000);
    std::vector<std::string> texts = textssince(host, from);
    ASSERT_EQ(texts.size(), 2u) << host.transcript();
    EXPECT_EQ(texts[0], LOST);
    EXPECT_EQ(texts[1].rfind("melodeck: successfully connected to mpd", 0), 0u) << texts[1];
    EXPECT_EQ(peer.log().accepted, 2);
    std::vector<std::string> lines = peer.received();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "crossfade \"3\""), 0);
}
