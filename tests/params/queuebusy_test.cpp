/* "queue busy" while the processing thread reloads the queue: the reload
   is held by the scripted peer, and only the settings and the queue's
   busy flag, which need no queuelock, are asked for meanwhile. */
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

namespace {

/* "queue busy" answers value when queried and when set, its one line. */
void expectbusy(testsupport::testhost &host, const char *value)
{
    EXPECT_EQ(host.getparam("queue", "busy"), value);
    EXPECT_EQ(host.setparam("queue", "busy"), 1);
    std::vector<testsupport::consoleline> reply = host.calllines();
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].text, std::string("melodeck: ") + value);
}

}

TEST(queuebusy, answersonewhilethequeuereloads)
{
    testsupport::scriptedpeer peer;
    peer.answer("status", testsupport::scriptedpeer::statusreply("playlist: 2\nplaylistlength: 2\n"));
    int gate = peer.hold("playlistinfo", "file: a.flac\nTime: 61\nfile: b.flac\nTime: 62\nOK\n");
    testsupport::testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
    ASSERT_TRUE(peer.waitheld(gate));

    expectbusy(host, "1");

    /* The listing comes: the queue holds its two songs, the reload is over. */
    peer.release(gate);
    EXPECT_TRUE(testsupport::waituntil([&] { return host.getparam("queue", "busy") == "0"; }));
    EXPECT_EQ(host.getparam("queue", "length"), "2");
}

/* From a connect's success until its first listing is in, or has failed,
   "queue busy" says 1: the queue's 0 entries are not yet the server's.
   The thread is held at the current song of the connection's first
   refresh, after the connect's line and before the listing: the player's
   connect, a retry's after a lost connection (the first connection's two
   songs gone with it), and a first listing that the server refuses (the
   connection stays; the next refresh lists the queue again). */
TEST(queuebusy, onefromtheconnectuntilthefirstlisting)
{
    const char TWO[] = "file: a.flac\nTime: 61\nfile: b.flac\nTime: 62\nOK\n";
    enum kind { PLAYERS, RETRYS, REFUSED };
    for (kind k : {PLAYERS, RETRYS, REFUSED}) {
        SCOPED_TRACE(k == PLAYERS ? "the player's connect" : k == RETRYS ? "a retry's connect" : "a refused listing");
        testsupport::scriptedpeer peer;
        peer.answer("status", testsupport::scriptedpeer::statusreply("playlist: 2\nplaylistlength: 2\n"));
        if (k == RETRYS) {
            /* the first connection loads its queue and is cut at the end
               of its first idle second */
            peer.answer("currentsong", "OK\n", 1);
            peer.drop("noidle", 1);
        }
        int gate = peer.hold("currentsong");
        int again = k == REFUSED ? peer.hold("currentsong") : -1;
        if (k == REFUSED) peer.answer("playlistinfo", "ACK [2@0] {playlistinfo} Bad song index\n", 1);
        peer.answer("playlistinfo", TWO);
        testsupport::testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        if (k == RETRYS) {
            ASSERT_TRUE(host.connect(peer.connectvalue()));
            ASSERT_TRUE(host.waitrefreshed(50, 2));
        } else {
            ASSERT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        }
        ASSERT_TRUE(peer.waitheld(gate)) << host.transcript();
        EXPECT_EQ(host.count("melodeck: successfully connected to mpd 127.0.0.1:" + std::to_string(peer.port())),
                  k == RETRYS ? 2 : 1);
        EXPECT_EQ(host.getparam("connect"), "1");
        expectbusy(host, "1");
        EXPECT_EQ(host.getparam("queue", "length"), "0");
        peer.release(gate);
        if (k == REFUSED) {
            /* refused, and over: the next refresh is held before its
               listing begins */
            ASSERT_TRUE(peer.waitheld(again)) << host.transcript();
            expectbusy(host, "0");
            EXPECT_EQ(host.getparam("queue", "length"), "0");
            EXPECT_EQ(host.getparam("connect"), "1");
            peer.release(again);
        }
        EXPECT_TRUE(testsupport::waituntil([&] { return host.getparam("queue", "busy") == "0"; }));
        EXPECT_TRUE(testsupport::waituntil([&] { return host.getparam("queue", "length") == "2"; }))
            << host.transcript();
    }
}
