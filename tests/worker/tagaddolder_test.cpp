/* "queue add TAG:TEXT" against servers older than the request that adds
   what a search finds (the scripted peer announcing protocol 0.16 and
   0.15): the songs asked for, then added in one command list; the exact
   search in one request where the server has it. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(tagaddolder, asksforthesongsandaddsthemtogether)
{
    const std::string found = "file: extra/06-sixth.flac\nTitle: Sechs\nfile: extra/07-seventh.flac\nOK\n";
    struct addcase {
        const char *what;
        const char *greeting;
        const char *value;
        std::string searchreply; /* to "search" or "find" */
        int added;
        std::vector<std::string> requests;
        std::string line;
    } cases[] = {
        {"contained, 0.16", "OK MPD 0.16.0\n", "add album:extras", found, 2,
         {"search Album \"extras\"", "command_list_begin", "add \"extra/06-sixth.flac\"",
          "add \"extra/07-seventh.flac\"", "command_list_end"},
         "added 2 songs"},
        {"exact, 0.16", "OK MPD 0.16.0\n", "add album=Extras", "", 2, {"command_list_ok_begin", "findadd Album \"Extras\"", "command_list_end"},
         "added 2 songs"},
        {"exact, 0.15", "OK MPD 0.15.0\n", "add file=extra/06-sixth.flac",
         "file: extra/06-sixth.flac\nOK\n", 1,
         {"find file \"extra/06-sixth.flac\"", "command_list_begin", "add \"extra/06-sixth.flac\"",
          "command_list_end"},
         "added 1 song"},
        {"nothing found", "OK MPD 0.16.0\n", "add genre:polka", "OK\n", 0, {"search Genre \"polka\""},
         "no songs found for genre:polka"},
    };
    for (const addcase &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer(c.greeting);
        testhost host;
        ASSERT_TRUE(host.init());
        std::string before = status(1, 5), after = status(2, 5 + c.added);
        peer.answer("status", before, 2); /* the connect's and the first refresh's */
        peer.answer("playlistinfo \"0:5\"", songs(0, 5) + "OK\n", 1);
        int gate = peer.hold("status", before);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        ASSERT_TRUE(peer.waitheld(gate));
        /* Held in a refresh: the statuses around an add in one request
           come next. */
        peer.answer("status", before, 1);
        if (!c.searchreply.empty()) {
            peer.answer("search", c.searchreply, 1);
            peer.answer("find", c.searchreply, 1);
        }
        peer.answer("status", after);
        size_t from = peer.received().size();
        size_t lines = host.linecount();
        EXPECT_EQ(host.setparam("queue", c.value), 1);
        peer.release(gate);
        ASSERT_TRUE(host.waitline(plugintext(c.line), lines)) << host.transcript();
        EXPECT_EQ(commandssince(peer, from), c.requests);
        EXPECT_EQ(host.getparam("connect"), "1");
    }
}
