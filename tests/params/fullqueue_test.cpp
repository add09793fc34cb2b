/* The full command queue: the processing thread is held in the first
   refresh of a connection to the scripted peer (its current song; the
   connect has read the status before), so nothing is pending and nothing
   is taken until the test lets the refresh through. */
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::peerlog;

namespace {

enum { LIMIT = 32 };

class fullqueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        gate = peer.hold("currentsong");
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
        ASSERT_TRUE(peer.waitheld(gate));
    }

    void TearDown() override { peer.release(gate); }

    /* n commands, a next and a prev by turns, so that none is a repeat of
       the one before, which would be folded into it: the last is a prev
       when n is even. */
    void queueskips(int n)
    {
        for (int i = 0; i < n; i++) ASSERT_EQ(host.setparam(i % 2 ? "prev" : "next", ""), 1) << i;
    }

    /* The requests of those n, and of the later ones, once all came. */
    bool skipsreceived(int n)
    {
        return peer.waitfor([n](const peerlog &log) { return skipcount(log.lines) == n; });
    }

    static int skipcount(const std::vector<std::string> &lines)
    {
        return (int)(std::count(lines.begin(), lines.end(), "next") +
                     std::count(lines.begin(), lines.end(), "previous"));
    }

    testsupport::scriptedpeer peer;
    testsupport::testhost host;
    int gate = 0;
};

}

TEST_F(fullqueue, thethirtythirdcommandisrefusedsilently)
{
    queueskips(LIMIT);
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("next", ""), 0);
    EXPECT_EQ(host.setparam("vol", "40"), 0);
    EXPECT_EQ(host.setparam("play", "1"), 0);
    EXPECT_EQ(host.linecount(), from);
    /* What needs no command still works. */
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.setparam("queue", "length"), 1);
    ASSERT_EQ(host.calllines().size(), 1u);
    EXPECT_EQ(host.calllines()[0].text, "melodeck: 0");

    peer.release(gate);
    /* The 32 accepted ones all ran, the refused ones never. */
    EXPECT_TRUE(skipsreceived(LIMIT)) << host.transcript();
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) {
        return std::count(log.lines.begin(), log.lines.end(), "currentsong") >= LIMIT + 1;
    }));
    EXPECT_EQ(skipcount(peer.received()), LIMIT);
    std::vector<std::string> received = peer.received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "setvol 40"), 0);
    EXPECT_EQ(std::count(received.begin(), received.end(), "play \"1\""), 0);
    EXPECT_EQ(host.setparam("next", ""), 1);
    EXPECT_TRUE(skipsreceived(LIMIT + 1));
}

/* The limit bounds the distinct commands: with 32 pending, a repeat of the
   last one is folded into it and accepted, silently, as often as it comes;
   anything else is refused. */
TEST_F(fullqueue, arepeatofthelastcommandisfoldedin)
{
    queueskips(LIMIT);
    size_t from = host.linecount();
    for (int i = 0; i < 3; i++) EXPECT_EQ(host.setparam("prev", ""), 1) << i;
    EXPECT_EQ(host.setparam("next", ""), 0);
    EXPECT_EQ(host.linecount(), from);

    peer.release(gate);
    /* The last prev counts four: its requests go out together, the list's
       end after the skips that count. */
    EXPECT_TRUE(skipsreceived(LIMIT + 3)) << host.transcript();
    std::vector<std::string> tail = {"command_list_begin", "previous", "previous", "previous", "previous",
                                     "command_list_end"};
    EXPECT_TRUE(peer.waitfor([&](const peerlog &log) {
        return std::search(log.lines.begin(), log.lines.end(), tail.begin(), tail.end()) != log.lines.end();
    })) << host.transcript();
    EXPECT_EQ(host.linecount(), from) << host.transcript();
}

/* A disconnect is the way out of a server that holds every command up:
   taken with 32 pending too, it ends the held request at once and
   discards what is pending, which is never sent. */
TEST_F(fullqueue, adisconnectistakenwiththirtytwopending)
{
    queueskips(LIMIT);
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("disconnect", ""), 1);
    EXPECT_EQ(host.getparam("disconnect"), "1");
    EXPECT_TRUE(host.waitline("disconnected from mpd", from));
    EXPECT_EQ(host.getparam("connect"), "0");
    EXPECT_EQ(host.count("melodeck: disconnected from mpd"), 1) << host.transcript();
    /* the peer, held in its answer, sees the close once let go */
    peer.release(gate);
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
    EXPECT_EQ(skipcount(peer.received()), 0);
}

/* A connect the queue cannot take leaves the disconnect on its way and no
   connect pending: a second try is refused the same way, not as "already
   connecting", and the disconnect then ends in the disconnected state.
   The disconnect cuts the held refresh at once: connlock held keeps the
   thread from ending it (and emptying the queue) meanwhile. */
TEST_F(fullqueue, arefusedconnectchangesnothing)
{
    queueskips(LIMIT - 1);
    size_t from = host.linecount();
    {
        testsupport::connlockhold hold(host);
        ASSERT_EQ(host.setparam("disconnect", ""), 1);
        EXPECT_EQ(host.setparam("connect", "127.0.0.1 1 pw"), 0);
        EXPECT_EQ(host.setparam("connect", "127.0.0.1 1 pw"), 0);
        EXPECT_EQ(host.linecount(), from);
        EXPECT_EQ(host.getparam("connect"), "0");
        /* the disconnect counts from the moment it was taken */
        EXPECT_EQ(host.getparam("disconnect"), "1");
    }

    peer.release(gate);
    EXPECT_TRUE(host.waitline("disconnected from mpd", from));
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
    EXPECT_EQ(host.getparam("disconnect"), "1");
    EXPECT_FALSE(host.hasline("127.0.0.1:1 ", from)) << host.transcript();

    EXPECT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
    EXPECT_TRUE(host.waitline("successfully connected to mpd 127.0.0.1:" + std::to_string(peer.port()), from));
    EXPECT_EQ(peer.log().accepted, 2);
}
