/* The library rescan as the status reports it, against the scripted peer:
   "?update" answers 1 while any rescan runs, and "library updated" is told
   once, when the player's own job is done (no job running any more, or a
   later one), never for another client's. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

std::string updating(int job)
{
    return scriptedpeer::statusreply("updating_db: " + std::to_string(job) + "\n");
}

const char UPDATED[] = "melodeck: library updated";

}

TEST(rescanstatus, toldoncetheplayersjobisdone)
{
    scriptedpeer peer;
    testhost host;
    ASSERT_TRUE(host.init());
    /* Each status in turn: another client's job 3 at the connect and in the
       refresh held while the player's update is queued; the player's job 4
       running; then a later job 5, and at last none. */
    peer.answer("status", updating(3), 1);
    int queued = peer.hold("status", updating(3));
    peer.answer("status", updating(4), 1);
    int later = peer.hold("status", updating(5));
    int none = peer.hold("status", scriptedpeer::statusreply());
    peer.answer("status", scriptedpeer::statusreply());
    peer.answer("update", "updating_db: 4\nOK\n", 1);

    ASSERT_TRUE(connectpeer(host, peer, 0));
    EXPECT_TRUE(waituntil([&] { return host.getparam("update") == "1"; }));
    ASSERT_TRUE(peer.waitheld(queued));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("update"), 1);
    peer.release(queued);

    /* Job 4 still runs when the refresh behind the update looks. */
    ASSERT_TRUE(peer.waitheld(later));
    EXPECT_TRUE(host.hasline("melodeck: updating the library", from)) << host.transcript();
    EXPECT_FALSE(host.hasline(UPDATED, from)) << host.transcript();
    EXPECT_EQ(host.getparam("update"), "1");
    peer.release(later);

    /* A later job runs: the player's is done, a rescan still runs. */
    ASSERT_TRUE(peer.waitheld(none));
    EXPECT_TRUE(host.hasline(UPDATED, from)) << host.transcript();
    EXPECT_EQ(host.getparam("update"), "1");
    peer.release(none);
    EXPECT_TRUE(waituntil([&] { return host.getparam("update") == "0"; }));
    EXPECT_EQ(host.count(UPDATED), 1) << host.transcript();
    std::vector<std::string> sent = commandssince(peer, 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("update")), 1);
}
