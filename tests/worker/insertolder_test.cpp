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
        {"a folder", 1, "OK\n", 2, {"command_list_ok_begin", "add \"extra\"", "command_list_end", "move \"5:7\" \"2\""},
         "added 2 songs"},
        {"a search", 1, "ACK [50@1] {add} No such directory\n", 2,
         {"command_list_ok_begin", "add \"extra\"", "command_list_end", "command_list_ok_begin",
          "searchadd any \"extra\"", "command_list_end", "move \"5:7\" \"2\""},
         "added 2 songs"},
        {"behind the last song", 4, "OK\n", 2, {"command_list_ok_begin", "add \"extra\"", "command_list_end"},
         "added 2 songs"},
        {"nothing found", 1, "ACK [50@1] {add} No such directory\n", 0,
         {"command_list_ok_begin", "add \"extra\"", "command_list_end", "command_list_ok_begin",
          "searchadd any \"extra\"", "command_list_end"},
         "no songs found for extra"},
    };
    for (const insertcase &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer("OK MPD 0.22.0\n");
        testhost host;
        ASSERT_TRUE(host.init());
        /* The version stays: no refresh reloads the queue; the status
           behind the add tells the new length. */
        std::string before = status(1, 5, c.current), after = status(1, 5 + c.added, c.current);
        peer.answer("status", before, 2); /* the connect's and the first refresh's */
        peer.answer("playlistinfo \"0:5\"", songs(0, 5) + "OK\n", 1);
        int gate = peer.hold("status", before);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        ASSERT_TRUE(peer.waitheld(gate));
        /* Held in a refresh: the insert's own status comes next, then the
           add's command list with a status before it and one after it; a
           refused add ends its list before the second. */
        bool search = c.addreply != "OK\n";
        peer.answer("status", before, search ? 3 : 2);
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
