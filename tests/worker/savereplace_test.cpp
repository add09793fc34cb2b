/* "queue save NAME replace": mpd 0.24's save mode where the server has it
   (the scripted peer announcing 0.24); on an older one the queue saved
   aside, the old playlist removed (whether or not there was one) and the
   new one renamed into its place, a leftover aside removed first; the
   exact requests. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(savereplace, thesavemodeorasaveasideputinplace)
{
    const std::string ASIDE = "\"mine.melodeck-new\"";
    struct savecase {
        const char *what;
        const char *greeting;
        std::vector<std::pair<std::string, std::string>> rules;
        std::vector<std::string> requests;
    } cases[] = {
        {"protocol 0.24", "OK MPD 0.24.0\n", {}, {"save \"mine\" \"replace\""}},
        {"protocol 0.23, an old one", "OK MPD 0.23.0\n", {},
         {"save " + ASIDE, "rm \"mine\"", "rename " + ASIDE + " \"mine\""}},
        {"protocol 0.23, none before", "OK MPD 0.23.0\n", {{"rm \"mine\"", "ACK [50@0] {rm} No such playlist\n"}},
         {"save " + ASIDE, "rm \"mine\"", "rename " + ASIDE + " \"mine\""}},
        {"protocol 0.23, a leftover aside", "OK MPD 0.23.0\n",
         {{"save " + ASIDE, "ACK [56@0] {save} Playlist already exists\n"}},
         {"save " + ASIDE, "rm " + ASIDE, "save " + ASIDE, "rm \"mine\"", "rename " + ASIDE + " \"mine\""}},
    };
    for (const savecase &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer(c.greeting);
        for (const auto &r : c.rules) peer.answer(r.first, r.second, 1);
        testhost host;
        ASSERT_TRUE(host.init());
        ASSERT_TRUE(connectpeer(host, peer, 0));
        size_t from = peer.received().size(), lines = host.linecount();
        EXPECT_EQ(host.setparam("queue", "save mine replace"), 1);
        ASSERT_TRUE(host.waitline(plugintext("saved mine"), lines)) << host.transcript();
        EXPECT_EQ(commandssince(peer, from), c.requests);
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_EQ(host.linecount(), lines + 1) << host.transcript();
    }
}

/* A save the server refuses is the command's error, the connection kept,
   and the old playlist left as it was: nothing is removed. */
TEST(savereplace, arefusedsaveremovesnothing)
{
    scriptedpeer peer("OK MPD 0.23.0\n");
    peer.answer("save", "ACK [4@0] {save} you don't have permission for \"save\"\n");
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t lines = host.linecount(), from = peer.received().size();
    EXPECT_EQ(host.setparam("queue", "save mine replace"), 1);
    EXPECT_TRUE(host.waitline(errorline(25, "you don't have permission for \"save\""), lines)) << host.transcript();
    EXPECT_EQ(commandssince(peer, from), std::vector<std::string>{"save \"mine.melodeck-new\""});
    EXPECT_EQ(host.getparam("connect"), "1");
}
