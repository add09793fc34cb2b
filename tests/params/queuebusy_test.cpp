/* "queue busy" while the processing thread reloads the queue: the reload
   is held by the scripted peer, and only the settings and the queue's
   busy flag, which need no queuelock, are asked for meanwhile. */
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

TEST(queuebusy, answersonewhilethequeuereloads)
{
    testsupport::scriptedpeer peer;
    peer.answer("status", testsupport::scriptedpeer::statusreply("playlist: 2\nplaylistlength: 2\n"));
    int gate = peer.hold("playlistinfo", "file: a.flac\nTime: 61\nfile: b.flac\nTime: 62\nOK\n");
    testsupport::testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
    ASSERT_TRUE(peer.waitheld(gate));

    EXPECT_EQ(host.getparam("queue", "busy"), "1");
    EXPECT_EQ(host.setparam("queue", "busy"), 1);
    std::vector<testsupport::consoleline> reply = host.calllines();
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].text, "melodeck: 1");

    /* The listing comes: the queue holds its two songs, the reload is over. */
    peer.release(gate);
    EXPECT_TRUE(testsupport::waituntil([&] { return host.getparam("queue", "busy") == "0"; }));
    EXPECT_EQ(host.getparam("queue", "length"), "2");
}
