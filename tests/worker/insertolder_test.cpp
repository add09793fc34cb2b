/* "queue insert" against a server older than the position argument of
   "add" (the scripted peer announcing protocol 0.22): added at the end,
   then moved behind the current song, which is known only once the add has
   said how many came. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(insertolder, addsattheendandmovesbehindthecurrentsong)
{
    struct insertcase {
        const char *what;
        int current;
        std::string addreply; /* to "add" */
        int added;
        std::vector<std::string> requests;
        std::string line;
    } cases[] = {
        {"a folder", 1, "OK\n", 2, {"add \"extra\"", "move \"5:7\" \"2\""}, "added 2 songs"},
        {"a search", 1, "ACK [50@0] {add} No such directory\n", 2,
         {"add \"extra\"", "searchadd any \"extra\"", "move \"5:7\" \"2\""}, "added 2 songs"},
        {"behind the last song", 4, "OK\n", 2, {"add \"extra\""}, "added 2 songs"},
        {"nothing found", 1, "ACK [50@0] {add} No such directory\n", 0, {"add \"extra\"", "searchadd any \"extra\""},
         "no songs found for extra"},
    };
    for (const insertcase &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer("OK MPD 0.22.0\n");
        testhost host;
        ASSERT_TRUE(host.init());
        /* The version stays: no refresh reloads the queue; the insert's
           second status, behind the add, tells the new length. */
        std::string before = status(1, 5, c.current), after = status(1, 5 + c.added, c.current);
        peer.answer("status", before, 2); /* the connect's and the first refresh's */
        peer.answer("playlistinfo \"0:5\"", songs(0, 5) + "OK\n", 1);
        int gate = peer.hold("status", before);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        ASSERT_TRUE(peer.waitheld(gate));
        /* Held in a refresh: the insert's two statuses come next. */
        peer.answer("status", before, 1);
        peer.answer("add", c.addreply, 1);
        peer.answer("status", after);
        size_t from = peer.received().size();
        size_t lines = host.linecount();
        EXPECT_EQ(host.setparam("queue", "insert extra"), 1);
        peer.release(gate);
        ASSERT_TRUE(host.waitline(plugintext(c.line), lines)) << host.transcript();
        EXPECT_EQ(commandssince(peer, from), c.requests);
        EXPECT_EQ(host.getparam("connect"), "1");
    }
}
