/* Browsing and paging against the scripted peer: the exact lines each
   request sends ("queue more" none), and the kept list across a refused
   listing, a broken one and the reconnect after it. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

/* What the processing thread printed from index from on up to the line
   last, waited for. */
std::vector<std::string> printeduntil(testhost &host, size_t from, const std::string &last)
{
    EXPECT_TRUE(host.waitline(plugintext(last), from)) << host.transcript();
    std::vector<std::string> texts = host.texts(from), out;
    for (const std::string &t : texts) {
        out.push_back(t);
        if (t == plugintext(last)) break;
    }
    return out;
}

std::string playlists(int count)
{
    std::string out;
    for (int i = 0; i < count; i++)
        out += "playlist: p" + std::to_string(100 + i) + "\nLast-Modified: 2026-01-02T03:04:05Z\n";
    return out + "OK\n";
}

}

TEST(browseprotocol, requestssendtheirexactlines)
{
    scriptedpeer peer;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    /* The library's spellings of the artist, which the albums of one
       are asked for. */
    peer.answer("list Artist", "Artist: Bj\xC3\xB6rk\nArtist: bjork\nArtist: Bj\xC3\xB6rk Ensemble\nOK\n");
    peer.answer("list AlbumArtist", "AlbumArtist: BJ\xC3\x96RK\nOK\n");
    ASSERT_TRUE(connectpeer(host, peer, 0));
    struct sent {
        const char *value;
        std::vector<std::string> lines;
    } cases[] = {
        {"ls", {"lsinfo"}},
        {"ls /", {"lsinfo"}},
        {"ls extra/", {"lsinfo \"extra\""}},
        {"ls Caf\xE9 \"x\"", {"lsinfo \"Caf\xC3\xA9 \\\"x\\\"\""}},
        {"artists", {"list Artist"}},
        /* an artist picked or typed: the albums of every artist and album
           artist, compared here */
        {"albums #2", {"list Album group Artist group AlbumArtist"}},
        {"albums", {"list Album"}},
        {"albums bjork", {"list Album group Artist group AlbumArtist"}},
        {"playlists", {"listplaylists"}},
        {"move 3 5", {"move \"3\" \"5\""}},
        {"del 2", {"delete \"2\""}},
        {"del 2-4", {"delete \"2:5\""}},
        {"del 7-7", {"delete \"7:8\""}},
        {"del 2-99999999999999999999", {"delete \"2:\""}},
        {"rm Soir\xE9" "e", {"rm \"Soir\xC3\xA9" "e\""}},
        /* the kept list alone: nothing for the server */
        {"more", {}},
    };
    for (const sent &c : cases) {
        SCOPED_TRACE(c.value);
        size_t from = peer.received().size();
        EXPECT_EQ(host.setparam("queue", c.value), 1);
        EXPECT_EQ(host.setparam("random", "1"), 1); /* the marker */
        ASSERT_TRUE(peer.waitreceived("random \"1\"", from));
        std::vector<std::string> expected = c.lines;
        expected.push_back("random \"1\"");
        EXPECT_EQ(commandssince(peer, from), expected);
    }
}

/* A server before protocol 0.21 groups no listing: the albums of an
   artist are those of the library's spellings of it, listed first, each
   asked for in one command list; an artist picked by number is its own
   spelling, as the artist and as the album artist. */
TEST(browseprotocol, anolderserverasksforthealbumsofeachname)
{
    scriptedpeer peer("OK MPD 0.20.0\n");
    peer.answer("list Artist", "Artist: Bj\xC3\xB6rk\nArtist: bjork\nArtist: Bj\xC3\xB6rk Ensemble\nOK\n");
    peer.answer("list AlbumArtist", "AlbumArtist: BJ\xC3\x96RK\nOK\n");
    peer.answer("list Album Artist \"bjork\"", "Album: Post\nOK\n");
    peer.answer("list Album AlbumArtist \"BJ\xC3\x96RK\"", "Album: Post\nAlbum: Debut\nOK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    struct sent {
        const char *value;
        std::vector<std::string> lines;
        std::vector<std::string> printed;
    } cases[] = {
        {"artists", {"list Artist"}, {"1: Bj\xF6rk", "2: bjork", "3: Bj\xF6rk Ensemble"}},
        {"albums #2",
         {"command_list_ok_begin", "list Album Artist \"bjork\"", "list Album AlbumArtist \"bjork\"",
          "command_list_end"},
         {"1: Post"}},
        {"albums bjork",
         {"command_list_ok_begin", "list Artist", "list AlbumArtist", "command_list_end", "command_list_ok_begin",
          "list Album Artist \"Bj\xC3\xB6rk\"", "list Album Artist \"bjork\"",
          "list Album AlbumArtist \"BJ\xC3\x96RK\"", "command_list_end"},
         {"1: Debut", "2: Post"}},
        /* the album of the album artist's: the whole album */
        {"add #2", {"command_list_ok_begin", "findadd Album \"Post\" AlbumArtist \"BJ\xC3\x96RK\"", "command_list_end"},
         {"no songs found for Post"}},
    };
    for (const sent &c : cases) {
        SCOPED_TRACE(c.value);
        size_t from = peer.received().size(), lines = host.linecount();
        EXPECT_EQ(host.setparam("queue", c.value), 1);
        EXPECT_EQ(host.setparam("random", "1"), 1); /* the marker */
        ASSERT_TRUE(peer.waitreceived("random \"1\"", from));
        std::vector<std::string> expected = c.lines;
        expected.push_back("random \"1\"");
        EXPECT_EQ(commandssince(peer, from), expected);
        std::vector<std::string> printed;
        for (const std::string &p : c.printed) printed.push_back(plugintext(p));
        EXPECT_EQ(printeduntil(host, lines, c.printed.back()), printed);
    }
}

/* A listing the server refuses keeps the connection and the list kept
   before it; one the connection breaks in ends the connection, and the
   list goes with it: after the reconnect "more" has nothing, and asks the
   server nothing. */
TEST(browsefaults, thekeptlistacrossarefusalandaloss)
{
    scriptedpeer peer;
    peer.answer("listplaylists", playlists(25));
    peer.answer("list Artist", "ACK [4@0] {list} you don't have permission for \"list\"\n", 1);
    peer.drop("lsinfo", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));

    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "playlists"), 1);
    std::vector<std::string> first = printeduntil(host, from, "and 5 more (queue more)");
    ASSERT_EQ(first.size(), 21u);
    EXPECT_EQ(first[0], plugintext("1: p100"));
    EXPECT_EQ(first[19], plugintext("20: p119"));

    from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "artists"), 1);
    EXPECT_EQ(host.setparam("queue", "more"), 1);
    std::vector<std::string> after = printeduntil(host, from, "25: p124");
    std::vector<std::string> want = {errorline(27, "you don't have permission for \"list\"")};
    for (int i = 120; i < 125; i++) want.push_back(plugintext(std::to_string(i - 99) + ": p" + std::to_string(i)));
    EXPECT_EQ(after, want);
    EXPECT_EQ(host.getparam("connect"), "1");

    from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "playlists"), 1);
    ASSERT_TRUE(host.waitline(plugintext("and 5 more (queue more)"), from));
    EXPECT_EQ(host.setparam("queue", "ls"), 1);
    ASSERT_TRUE(host.waitline(plugintext("disconnected from mpd"), from));
    EXPECT_TRUE(host.hasline(errorline(26, "Connection closed by the server"), from)) << host.transcript();

    ASSERT_TRUE(connectpeer(host, peer, 0));
    from = host.linecount();
    size_t sent = peer.received().size();
    EXPECT_EQ(host.setparam("queue", "more"), 1);
    EXPECT_EQ(printeduntil(host, from, "no more"), std::vector<std::string>{plugintext("no more")});
    EXPECT_EQ(host.setparam("random", "1"), 1);
    ASSERT_TRUE(peer.waitreceived("random \"1\"", sent));
    EXPECT_EQ(commandssince(peer, sent), std::vector<std::string>{"random \"1\""});
}
