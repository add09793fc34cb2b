/* The server's news while the plug-in waits in MPD's idle mode: another
   client's changes reach the cached state and the announcement, the exact
   protocol of entering and leaving idle mode, and a server that dies while
   the plug-in listens. */
#include "reliabilitycheck.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

const char IDLE[] = "idle database playlist player mixer output options update";

/* The lines the peer received from index from on. */
std::vector<std::string> since(const scriptedpeer &peer, size_t from)
{
    std::vector<std::string> all = peer.received();
    return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
}

/* Waits until the peer has received n lines from index from on. */
bool receivedcount(const scriptedpeer &peer, size_t from, size_t n)
{
    return peer.waitfor([&](const peerlog &log) { return log.lines.size() >= from + n; });
}

}

/* Another client's next, volume, mode and queue edit each reach what the
   game reads; the song change is also announced with verbose. */
TEST(news, anotherclientschangesreachthecachedstate)
{
    mpdserver server;
    testhost host;
    connecthost(host, server.connectvalue());
    ASSERT_EQ(host.setparam("verbose", "1"), 1);
    ASSERT_EQ(host.setparam("cpfmt", "now %T"), 1);
    ASSERT_EQ(host.setparam("play", "0"), 1);
    ASSERT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "0" && host.getparam("play") == "1"; }));

    size_t from = host.linecount();
    server.mpc({"next"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "1"; }));
    EXPECT_TRUE(host.waitline("melodeck: now J", from)) << host.transcript();

    server.mpc({"volume", "37"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "37"; }));
    server.mpc({"random", "on"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("random") == "1"; }));
    server.mpc({"del", "5"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "4"; }));
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* Killed while the plug-in waits in idle mode: the failed refresh's line
   and the disconnect, as when a poll finds it gone. */
TEST(news, aserverkilledduringidleendsinthetwolines)
{
    mpdserver server;
    testhost host;
    connecthost(host, server.connectvalue());
    ASSERT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "5"; }));
    size_t from = host.linecount();
    server.kill9();
    ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd", from)) << host.transcript();
    std::vector<consoleline> lines = host.lines();
    ASSERT_EQ(lines.size(), from + 2) << host.transcript();
    EXPECT_EQ(lines[from].text.rfind("melodeck: mpd command error (cmd: 17) (", 0), 0u) << host.transcript();
}

/* The protocol: idle when nothing is pending, noidle before a command,
   a refresh at the news, and after an idle second without news the
   refresh that polls; nothing else. */
TEST(news, idlemodeonthewire)
{
    scriptedpeer peer;
    testhost host;
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(peer.waitreceived(IDLE));

    /* A command leaves idle mode first; its refresh follows, then idle. */
    size_t from = peer.received().size() - 1;
    ASSERT_EQ(host.setparam("next"), 1);
    ASSERT_TRUE(peer.waitreceived("next", from));
    std::vector<std::string> seen = peer.received();
    size_t next = std::find(seen.begin() + from, seen.end(), "next") - seen.begin();
    ASSERT_TRUE(receivedcount(peer, next - 2, 6));
    EXPECT_EQ(since(peer, next - 2), (std::vector<std::string>{IDLE, "noidle", "next", "status", "currentsong", IDLE}));

    /* The idle second ends without news: out of idle, the poll, back in. */
    from = next + 3;
    ASSERT_TRUE(receivedcount(peer, from, 5));
    std::vector<std::string> polled = since(peer, from);
    polled.resize(5);
    EXPECT_EQ(polled, (std::vector<std::string>{IDLE, "noidle", "status", "currentsong", IDLE}));
}

TEST(news, newsfromthepeerisrefreshedatonce)
{
    scriptedpeer peer;
    /* The first idle is answered by news at once, the rest as mpd does. */
    peer.answer("idle", "changed: player\nOK\n", 1);
    testhost host;
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(peer.waitreceived(IDLE));
    std::vector<std::string> seen = peer.received();
    size_t from = std::find(seen.begin(), seen.end(), IDLE) - seen.begin();
    ASSERT_TRUE(receivedcount(peer, from, 4));
    std::vector<std::string> got = since(peer, from);
    got.resize(4);
    EXPECT_EQ(got, (std::vector<std::string>{IDLE, "status", "currentsong", IDLE}));
}
