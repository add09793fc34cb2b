/* "queue busy" while the processing thread reloads the queue: the reload
   is held by the scripted peer, and only the settings and the queue's
   busy flag, which need no queuelock, are asked for meanwhile. */
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "busy"), 1);
    ASSERT_EQ(host.linecount(), from + 1);
    EXPECT_EQ(host.lines()[from].text, "melodeck: 1");

    /* The listing comes: the queue holds its two songs, the reload is over. */
    peer.release(gate);
    bool idle = false;
    for (int i = 0; i < 2000 && !idle; i++) {
        idle = host.getparam("queue", "busy") == "0";
        if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(idle);
    EXPECT_EQ(host.getparam("queue", "length"), "2");
}
