/* Faults a real server does not produce on demand, and the exact protocol
   lines the actions send, against the scripted peer. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

/* Each request as libmpdclient puts it on the wire.  The peer plays song
   position 2 of 180 s, so the seeks land in it; a marker command after
   each shows that nothing else was sent (the status queries of the
   refreshes and of seek aside). */
TEST(protocol, actionssendtheirexactlines)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 5, 2));
    peer.answer("currentsong", songs(2, 1) + "OK\n");
    peer.answer("playlistinfo", songs(0, 5) + "OK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 5));
    struct sent {
        const char *name;
        const char *value;
        std::vector<std::string> lines;
    } cases[] = {
        {"play", "", {"play"}},
        {"play", "3", {"play \"3\""}},
        {"pause", "", {"pause"}},
        {"stop", "", {"stop"}},
        {"prev", "", {"previous"}},
        {"next", "", {"next"}},
        {"seek", "100", {"seekcur \"179.000\""}},
        {"seek", "50", {"seekcur \"89.000\""}}, /* 1.8 in single precision is a little less */
        {"seek", "250", {"seekcur \"179.000\""}},
        {"seek", "-10", {"seekcur \"0.000\""}},
        {"vol", "150", {"setvol \"100\""}},
        {"vol", "-5", {"setvol \"0\""}},
        {"vol", "abc", {"setvol \"0\""}},
        {"vol", "4294967336", {"setvol \"100\""}},
        {"xfade", "45", {"crossfade \"30\""}},
        {"xfade", "-3", {"crossfade \"0\""}},
        {"consume", "2", {"consume \"1\""}},
        {"random", "0", {"random \"0\""}},
        {"repeat", "x", {"repeat \"0\""}},
        {"single", "1", {"single \"1\""}},
    };
    for (const sent &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        size_t from = peer.received().size();
        EXPECT_EQ(host.setparam(c.name, c.value), 1);
        /* the refresh after the command: a stop has discarded by then, so
           the marker queued next is not lost */
        ASSERT_TRUE(peer.waitreceived(c.lines[0], from));
        ASSERT_TRUE(peer.waitfor([&](const peerlog &l) {
            auto at = std::find(l.lines.begin() + from, l.lines.end(), c.lines[0]);
            return std::find(at, l.lines.end(), "status") != l.lines.end();
        }));
        EXPECT_EQ(host.setparam("random", "1"), 1); /* the marker */
        EXPECT_TRUE(peer.waitreceived("random \"1\"", from));
        std::vector<std::string> expected = c.lines;
        expected.push_back("random \"1\"");
        EXPECT_EQ(commandssince(peer, from), expected);
    }
}

/* Seek asks for the status and sends nothing more while it says paused,
   or playing with no current song. */
TEST(protocol, seekwithoutaplayingsongsendsnothing)
{
    struct seekcase {
        std::string state;
        std::string current;
    } cases[] = {
        {scriptedpeer::statusreply("playlist: 1\nplaylistlength: 5\nstate: pause\nsong: 1\nsongid: 2\ntime: 7:300\n"),
         songs(1, 1, 300) + "OK\n"},
        {scriptedpeer::statusreply("playlist: 1\nplaylistlength: 5\nstate: play\n"), "OK\n"},
    };
    for (const seekcase &c : cases) {
        scriptedpeer peer;
        peer.answer("status", c.state);
        peer.answer("currentsong", c.current);
        peer.answer("playlistinfo", songs(0, 5) + "OK\n");
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        size_t from = peer.received().size();
        EXPECT_EQ(host.setparam("seek", "50"), 1);
        EXPECT_EQ(host.setparam("random", "1"), 1);
        EXPECT_TRUE(peer.waitreceived("random \"1\"", from));
        EXPECT_EQ(commandssince(peer, from), std::vector<std::string>{"random \"1\""});
        EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
    }
}

/* The server refuses a player request on a connection that stays fine:
   the error line, and nothing lost; the command queued behind it runs. */
TEST(faults, errorreplytoplaykeepstheconnection)
{
    scriptedpeer peer;
    peer.answer("play", "ACK [50@0] {play} the player jammed\n", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t from = host.linecount(), sent = peer.received().size();
    EXPECT_EQ(host.setparam("play"), 1);
    EXPECT_EQ(host.setparam("next"), 1);
    ASSERT_TRUE(peer.waitreceived("next", sent));
    ASSERT_TRUE(host.waitline(errorline(2, "the player jammed")));
    EXPECT_EQ(host.texts(from), std::vector<std::string>{errorline(2, "the player jammed")});
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(commandssince(peer, sent), (std::vector<std::string>{"play", "next"}));
    EXPECT_EQ(peer.log().closed, 0);
}

/* An answer that never comes holds the processing thread until the
   library's time-out, never the game's thread: its calls return while the
   request is still unanswered (no error line yet), and the volume they see
   is the one asked for. */
TEST(faults, unansweredrequestleavesthegamethreadfree)
{
    scriptedpeer peer;
    peer.hang("setvol");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    EXPECT_EQ(host.setparam("vol", "30"), 1);
    ASSERT_TRUE(peer.waitreceived("setvol \"30\""));
    EXPECT_EQ(host.getparam("vol"), "30");
    EXPECT_EQ(host.setparam("vol"), 1);
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.setparam("cpfmt", "%T"), 1);
    EXPECT_EQ(host.getparam("queue", "busy"), "0");
    EXPECT_EQ(host.setparam("next"), 1);
    EXPECT_EQ(host.count(errorline(10, "Timeout")), 0);

    EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd")));
    EXPECT_EQ(host.count(errorline(10, "Timeout")), 1);
    /* the "next" queued meanwhile went with the connection */
    for (const std::string &l : peer.received()) EXPECT_NE(l, "next");
}

/* The connection breaks between two range listings of a reload: the
   refresh fails with code 17 and the player is disconnected. */
TEST(faults, connectioncutduringqueuereload)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 1500));
    peer.answer("playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n");
    peer.drop("playlistinfo \"1000:1500\"");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
    EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd")));
    std::vector<std::string> texts = host.texts(0);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], errorline(17, "Connection closed by the server"));
    EXPECT_EQ(host.getparam("disconnect"), "1");
    std::vector<std::string> sent = peer.received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlistinfo \"0:1000\""), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlistinfo \"1000:1500\""), 1);
}

/* An error reply in the middle of a reload is a refusal: the queue is
   asked for at once instead, and when the server refuses that too, the
   reload fails the same way, with the server's text. */
TEST(faults, errorreplyduringqueuereload)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 1500));
    peer.answer("playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n");
    peer.answer("playlistinfo \"1000:1500\"", "ACK [4@0] {playlistinfo} you don't have permission\n");
    peer.answer("playlistinfo", "ACK [4@0] {playlistinfo} you don't have permission\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
    EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd")));
    EXPECT_EQ(host.count(errorline(17, "you don't have permission")), 1);
    std::vector<std::string> sent = peer.received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlistinfo"), 1);
}

/* The queue shrinks between the status and the listing, whether the
   server cuts the listing short or refuses its start: what came is kept,
   the player stays connected, and the version is forgotten so that the
   next refresh, the status unchanged, lists the queue again. */
TEST(faults, queueshrunkbeforethereloadisnoerror)
{
    struct shrink {
        const char *what;
        int announced;
        std::vector<std::pair<std::string, std::string>> listings;
        const char *kept;
    } cases[] = {
        {"short reply", 5, {{"playlistinfo \"0:5\"", songs(0, 3) + "OK\n"}}, "3"},
        {"start at the new end", 1500,
         {{"playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n"}, {"playlistinfo \"1000:1500\"", "OK\n"}},
         "1000"},
        {"start past the new end", 1500,
         {{"playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n"},
          {"playlistinfo \"1000:1500\"", "ACK [2@0] {playlistinfo} Bad song index\n"}},
         "1000"},
    };
    for (const shrink &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        peer.answer("status", status(1, c.announced));
        for (const auto &l : c.listings) peer.answer(l.first, l.second, 1);
        int again = peer.hold(c.listings[0].first);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        ASSERT_TRUE(peer.waitheld(again));
        EXPECT_EQ(host.getparam("queue", "length"), c.kept);
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
        peer.release(again);
    }
}

/* A long queue comes in listings of at most 1000 positions, in order, and
   fills the cached queue in position order. */
TEST(faults, longqueueloadsinranges)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 2345));
    peer.answer("playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n");
    peer.answer("playlistinfo \"1000:2000\"", songs(1000, 1000, 61) + "OK\n");
    peer.answer("playlistinfo \"2000:2345\"", songs(2000, 345, 62) + "OK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 2345));
    EXPECT_EQ(host.getparam("queue", "length"), "2345");
    EXPECT_EQ(host.getparam("queue", "get 999 %T/%t"), "title 999/3:00");
    EXPECT_EQ(host.getparam("queue", "get 1000 %T/%t"), "title 1000/1:01");
    EXPECT_EQ(host.getparam("queue", "get 2344 %T/%t"), "title 2344/1:02");
    std::vector<std::string> listings;
    for (const std::string &l : peer.received())
        if (l.rfind("playlistinfo", 0) == 0) listings.push_back(l);
    EXPECT_EQ(listings,
              (std::vector<std::string>{"playlistinfo \"0:1000\"", "playlistinfo \"1000:2000\"", "playlistinfo \"2000:2345\""}));
}

/* deinit while a reload waits for a range: the run flag, looked at before
   each range, ends the reload there as a success, so nothing is printed
   and no further range is asked for. */
TEST(faults, deinitduringreloadstopsbeforethenextrange)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 3000));
    peer.answer("playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n");
    int gate = peer.hold("playlistinfo \"1000:2000\"", songs(1000, 1000) + "OK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
    ASSERT_TRUE(peer.waitheld(gate));
    /* deinit has cleared the run flag by the time it waits for the
       thread: only then may the range come. */
    sdlonnext(SDLCALL_WAITTHREAD, [&] { peer.release(gate); });
    EXPECT_EQ(host.deinit(), 0);
    for (const std::string &l : peer.received()) EXPECT_NE(l, "playlistinfo \"2000:3000\"");
    EXPECT_EQ(host.linecount(), 1u); /* the connect's line alone */
}
