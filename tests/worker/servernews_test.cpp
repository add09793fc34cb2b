/* The server's outputs and its library rescan as its news and its status
   report them, against the scripted peer: the outputs read once connected
   and by the refresh after news of them, with the player's news in the
   same answer; "?update" 1 while any rescan runs, and "library updated"
   told once, when the player's own job is done (no job running any more,
   or a later one), never for another client's. */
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

std::string output(int id, const std::string &name, bool on)
{
    return "outputid: " + std::to_string(id) + "\noutputname: " + name + "\nplugin: null\noutputenabled: " +
           (on ? "1" : "0") + "\n";
}

}

TEST(outputnews, readonceconnectedandagainafternewsofthem)
{
    scriptedpeer peer;
    peer.answer("outputs", output(0, "null", true) + output(1, "Kopfh\xC3\xB6rer", true) + "OK\n", 1);
    peer.answer("outputs", output(0, "null", true) + output(1, "Kopfh\xC3\xB6rer", false) + "OK\n");
    /* The first idle is answered at once, the output's news with the
       player's. */
    peer.answer("idle", "changed: player\nchanged: output\nOK\n", 1);
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 0));
    EXPECT_TRUE(waituntil([&] { return host.getparam("output", "1") == "0"; }));
    EXPECT_EQ(host.getparam("outputs"), "2");
    EXPECT_EQ(host.getparam("output", "0"), "1");

    const std::string idle = "idle database playlist player mixer output options update";
    /* The outputs asked for ahead of the refresh's own requests. */
    std::vector<std::string> refresh = scriptedpeer::refreshlines();
    std::vector<std::string> before{"outputs"}, after{idle, "outputs"};
    before.insert(before.end(), refresh.begin(), refresh.end());
    after.insert(after.end(), refresh.begin(), refresh.end());
    after.push_back(idle);
    std::vector<std::string> seen = peer.received();
    size_t first = std::find(seen.begin(), seen.end(), idle) - seen.begin();
    ASSERT_GE(first, before.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin() + first - before.size(), seen.begin() + first), before);
    ASSERT_TRUE(peer.waitfor([&](const peerlog &log) { return log.lines.size() >= first + after.size(); }));
    seen = peer.received();
    EXPECT_EQ(std::vector<std::string>(seen.begin() + first, seen.begin() + first + after.size()), after);
    /* Shown in the game's character set. */
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("outputs"), 1);
    EXPECT_TRUE(host.waitline("melodeck: 1: Kopfh\xF6rer (off)", from)) << host.transcript();
    EXPECT_TRUE(host.hasline("melodeck: 0: null (on)", from));
}

TEST(rescanstatus, toldoncetheplayersjobisdone)
{
    scriptedpeer peer;
    testhost host;
    ASSERT_TRUE(host.init());
    /* Each status in turn: another client's job 3 at the connect (its own
       status and the first refresh's) and in the refresh held while the
       player's update is queued; the player's job 4 running; then a later
       job 5, and at last none. */
    peer.answer("status", updating(3), 2);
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

/* A server that refuses the outputs' list to this client: the connection
   stays, the cache stays empty, and the player's own "outputs" gets the
   server's refusal line. */
TEST(outputnews, arefusedlistkeepstheconnection)
{
    scriptedpeer peer;
    peer.answer("outputs", "ACK [4@0] {outputs} you don't have permission for \"outputs\"\n");
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 0));
    ASSERT_TRUE(peer.waitreceived("outputs"));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("outputs"), 1);
    EXPECT_TRUE(host.waitline(errorline(35, "you don't have permission for \"outputs\""), from)) << host.transcript();
    EXPECT_EQ(host.setparam("vol", "30"), 1);
    EXPECT_TRUE(peer.waitreceived("setvol \"30\""));
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.getparam("outputs"), "0");
    EXPECT_EQ(host.getparam("output", "0"), "error: invalid output");
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0) << host.transcript();
}
