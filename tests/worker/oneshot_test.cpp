/* The one-shot modes on a server that has both (the scripted peer
   announcing protocol 0.24): the exact requests, and the modes as its
   status reports them. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(oneshot, sentasthewordandreadbackfromthestatus)
{
    scriptedpeer peer("OK MPD 0.24.0\n");
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t from = peer.received().size();
    EXPECT_EQ(host.setparam("consume", "oneshot"), 1);
    EXPECT_EQ(host.setparam("single", " ONESHOT "), 1);
    EXPECT_EQ(host.setparam("single", "2"), 1);
    ASSERT_TRUE(peer.waitreceived("single \"1\"", from));
    EXPECT_EQ(commandssince(peer, from),
              (std::vector<std::string>{"consume \"oneshot\"", "single \"oneshot\"", "single \"1\""}));

    /* One refresh stores the one-shot modes, the next waits while they
       are looked at; the later ones have the modes on. */
    std::string oneshots = scriptedpeer::statusreply("consume: oneshot\nsingle: oneshot\n");
    peer.answer("status", oneshots, 1);
    int gate = peer.hold("status", oneshots);
    peer.answer("status", scriptedpeer::statusreply("consume: 1\nsingle: 1\n"));
    ASSERT_TRUE(peer.waitheld(gate));
    EXPECT_EQ(host.getparam("consume"), "2");
    EXPECT_EQ(host.getparam("single"), "2");
    EXPECT_EQ(host.getparam("status"), "stopped -/0 vol 50% -repeat -random single oneshot consume oneshot xfade 0");
    peer.release(gate);
    EXPECT_TRUE(waituntil([&] { return host.getparam("consume") == "1" && host.getparam("single") == "1"; }));
    EXPECT_EQ(host.getparam("status"), "stopped -/0 vol 50% -repeat -random single consume xfade 0");
    EXPECT_EQ(host.getparam("connect"), "1");
}
