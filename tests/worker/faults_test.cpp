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
        {"pause", "1", {"pause \"1\""}},
        {"stop", "", {"stop"}},
        {"prev", "", {"previous"}},
        {"next", "", {"next"}},
        {"seek", "100", {"next"}}, /* the end of the song */
        {"seek", "99", {"seekcur \"178.000\""}},
        {"seek", "50", {"seekcur \"89.000\""}}, /* 1.8 in single precision is a little less */
        {"seek", "2:59", {"seekcur \"179.000\""}},
        {"seek", "3:00", {"next"}},
        {"seek", "+1000", {"next"}},
        {"seek", "1:30", {"seekcur \"90.000\""}},
        {"seek", "-10", {"seekcur \"0.000\""}}, /* from the peer's 0 s: the start */
        {"seek", "+10", {"seekcur \"10.000\""}},
        {"vol", "150", {"setvol \"100\""}},
        /* From the volume the refresh before brought: the peer says 50. */
        {"vol", "-5", {"setvol \"45\""}},
        {"vol", "+3%", {"setvol \"53\""}},
        {"vol", "4294967336", {"setvol \"100\""}},
        {"xfade", "45", {"crossfade \"30\""}},
        {"xfade", "-3", {"crossfade \"0\""}},
        {"consume", "2", {"consume \"1\""}},
        {"random", "0", {"random \"0\""}},
        {"repeat", "Off", {"repeat \"0\""}},
        {"repeat", "on", {"repeat \"1\""}},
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
            return std::find(at, l.lines.end(), scriptedpeer::refreshlines().back()) != l.lines.end();
        }));
        EXPECT_EQ(host.setparam("random", "1"), 1); /* the marker */
        EXPECT_TRUE(peer.waitreceived("random \"1\"", from));
        std::vector<std::string> expected = c.lines;
        expected.push_back("random \"1\"");
        EXPECT_EQ(commandssince(peer, from), expected);
    }
}

/* "pause 1" and "pause 0" ask the server's state first, and send only
   what changes it; "pause" alone always toggles. */
TEST(protocol, pausesendsonlywhatchangesthestate)
{
    struct pausecase {
        const char *state;
        const char *value;
        std::vector<std::string> lines;
    } cases[] = {
        {"play", "1", {"pause \"1\""}},  {"play", "on", {"pause \"1\""}}, {"play", "0", {}},
        {"play", "off", {}},             {"play", "", {"pause"}},          {"pause", "0", {"pause \"0\""}},
        {"pause", "off", {"pause \"0\""}}, {"pause", "1", {}},             {"pause", "yes", {}},
        {"pause", "", {"pause"}},        {"stop", "1", {}},                {"stop", "0", {}},
        {"stop", "", {"pause"}},
    };
    for (const char *state : {"play", "pause", "stop"}) {
        scriptedpeer peer;
        peer.answer("status", scriptedpeer::statusreply(std::string("playlistlength: 5\nstate: ") + state +
                                                         "\nsong: 1\nsongid: 2\ntime: 7:300\n"));
        peer.answer("currentsong", songs(1, 1, 300) + "OK\n");
        peer.answer("playlistinfo", songs(0, 5) + "OK\n");
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        for (const pausecase &c : cases) {
            if (std::string(c.state) != state) continue;
            SCOPED_TRACE(std::string(state) + ": pause '" + c.value + "'");
            size_t from = peer.received().size();
            EXPECT_EQ(host.setparam("pause", c.value), 1);
            EXPECT_EQ(host.setparam("random", "1"), 1); /* the marker */
            EXPECT_TRUE(peer.waitreceived("random \"1\"", from));
            std::vector<std::string> expected = c.lines;
            expected.push_back("random \"1\"");
            EXPECT_EQ(commandssince(peer, from), expected);
        }
        EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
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
    /* the ranges asked for ahead, unread at the peer's close, make its
       kernel reset the connection rather than close it, unless the
       plug-in saw the close first */
    EXPECT_TRUE(texts[1] == errorline(17, "Connection closed by the server") ||
                texts[1] == errorline(17, "Connection reset by peer"))
        << texts[1];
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
        /* the answers of the two ranges asked for behind the one that ended
           it are read and let go, or the next reload would read them */
        {"short reply, two ranges behind it", 5000,
         {{"playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n"},
          {"playlistinfo \"1000:2000\"", songs(1000, 200) + "OK\n"},
          {"playlistinfo \"2000:3000\"", "ACK [2@0] {playlistinfo} Bad song index\n"},
          {"playlistinfo \"3000:4000\"", "ACK [2@0] {playlistinfo} Bad song index\n"}},
         "1200"},
        {"start past the new end, two ranges behind it", 5000,
         {{"playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n"},
          {"playlistinfo \"1000:2000\"", "ACK [50@0] {playlistinfo} No such song\n"},
          {"playlistinfo \"2000:3000\"", "ACK [2@0] {playlistinfo} Bad song index\n"},
          {"playlistinfo \"3000:4000\"", "ACK [2@0] {playlistinfo} Bad song index\n"}},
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

/* The lines of a reload as the peer received them: the tag set's command
   list and the ranges, without the refreshes' status and idle mode
   around; a "ping" too, should one come. */
std::vector<std::string> reloadlines(const scriptedpeer &peer)
{
    std::vector<std::string> out;
    for (const std::string &l : scriptedpeer::withoutrefreshes(peer.received()))
        if (l.rfind("command_list", 0) == 0 || l.rfind("tagtypes", 0) == 0 || l.rfind("playlistinfo", 0) == 0 ||
            l == "ping")
            out.push_back(l);
    return out;
}

std::string rangeline(int from, int to)
{
    return "playlistinfo \"" + std::to_string(from) + ":" + std::to_string(to) + "\"";
}

const char TAGS_CLEAR[] = "tagtypes \"clear\"";
const char TAGS_SIX[] = "tagtypes enable Artist Title Album Comment Track Genre";

/* The first reload keeps three ranges in flight: the one it reads and two
   asked for behind it, so that the server lists those meanwhile, and asks
   for nothing more than the ranges.  On a server of
   protocol 0.21 or later it first narrows the connection's tags to the six
   an entry keeps.  A server that refuses the tag set (the whole command,
   or the six after clearing, which gets all tags back) is listed with all
   its tags.  Each way the queue loads whole, in order, with no error and
   still connected. */
TEST(protocol, thereloadpipelinesitsrangesandnarrowsthetags)
{
    const std::vector<std::string> tags = {"command_list_ok_begin", TAGS_CLEAR, TAGS_SIX, "command_list_end"};
    const std::vector<std::string> ranges = {rangeline(0, 1000), rangeline(1000, 2000), rangeline(2000, 3000),
                                             rangeline(3000, 3500)};
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct shape {
        const char *what;
        const char *greeting;
        int length;
        std::vector<std::pair<std::string, std::string>> rules;
        std::vector<std::string> lines;
    } cases[] = {
        {"protocol 0.23: the six tags first", "OK MPD 0.23.0\n", 3500, {}, join({tags, ranges})},
        {"protocol 0.21: the six tags first", "OK MPD 0.21.0\n", 3500, {}, join({tags, ranges})},
        {"protocol 0.20: no tag set", "OK MPD 0.20.0\n", 3500, {}, ranges},
        {"the tag set refused", "OK MPD 0.23.0\n", 3500,
         {{"tagtypes", "ACK [5@0] {tagtypes} unknown command \"tagtypes\"\n"}}, join({tags, ranges})},
        {"the six refused after clearing: all tags back", "OK MPD 0.23.0\n", 3500,
         {{"tagtypes enable", "ACK [2@1] {tagtypes} Unknown tag type\n"}},
         join({tags, {"tagtypes \"all\""}, ranges})},
        {"two ranges", "OK MPD 0.23.0\n", 1500, {}, join({tags, {rangeline(0, 1000), rangeline(1000, 1500)}})},
        {"one range", "OK MPD 0.23.0\n", 700, {}, join({tags, {rangeline(0, 700)}})},
    };
    for (const shape &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer(c.greeting);
        peer.answer("status", status(1, c.length));
        for (const auto &r : c.rules) peer.answer(r.first, r.second);
        for (int from = 0; from < c.length; from += 1000) {
            int count = std::min(1000, c.length - from);
            peer.answer(rangeline(from, from + count), songs(from, count, 60 + from / 1000) + "OK\n");
        }
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, c.length));
        EXPECT_EQ(reloadlines(peer), c.lines);
        for (int pos : {0, 999, 1000, c.length - 1}) {
            if (pos >= c.length) continue;
            std::string want = "title " + std::to_string(pos) + "/1:0" + std::to_string(pos / 1000);
            EXPECT_EQ(host.getparam("queue", "get " + std::to_string(pos) + " %T/%t"), want);
        }
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_EQ(host.linecount(), 1u) << host.transcript(); /* the connect's line alone */
    }
}

/* A range refused in the middle of the reload, with two more asked for
   behind it that the server answers with their songs: those answers are
   read and let go, and the queue is asked for at once instead, which
   loads it whole, in order; the refusal is no error to tell, and the
   connection reads the next command's answer as its own. */
TEST(faults, arangerefusedwithrangesbehinditloadsthequeuewhole)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 5000));
    peer.answer(rangeline(0, 1000), songs(0, 1000) + "OK\n");
    peer.answer(rangeline(1000, 2000), "ACK [4@0] {playlistinfo} you don't have permission\n");
    peer.answer(rangeline(2000, 3000), songs(2000, 1000) + "OK\n");
    peer.answer(rangeline(3000, 4000), songs(3000, 1000) + "OK\n");
    peer.answer("playlistinfo", songs(0, 5000, 61) + "OK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 5000));
    EXPECT_EQ(host.getparam("queue", "get 0 %T/%t"), "title 0/1:01");
    EXPECT_EQ(host.getparam("queue", "get 4999 %T/%t"), "title 4999/1:01");
    std::vector<std::string> ranges = reloadlines(peer);
    EXPECT_EQ(std::vector<std::string>(ranges.end() - 4, ranges.end()),
              (std::vector<std::string>{rangeline(1000, 2000), rangeline(2000, 3000), rangeline(3000, 4000),
                                        "playlistinfo"}));
    /* the command's answer, and the refresh's after it, read as theirs:
       the thread is back in idle mode, connected, having printed nothing */
    size_t mark = peer.received().size();
    EXPECT_EQ(host.setparam("vol", "40"), 1);
    ASSERT_TRUE(peer.waitfor([&](const peerlog &log) {
        auto vol = std::find(log.lines.begin() + (long)mark, log.lines.end(), "setvol \"40\"");
        return std::any_of(vol, log.lines.end(), [](const std::string &l) { return l.rfind("idle ", 0) == 0; });
    }));
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.linecount(), 1u) << host.transcript(); /* the connect's line alone */
}

/* deinit while ranges are in flight: the plug-in reads one range, held at
   the peer, while two more are asked for behind it (in the first ranges,
   or later ones, those before read whole).  deinit cuts the connection
   under the waiting read, whether the held range comes once deinit waits
   for the thread or never before deinit returns: nothing is printed, and
   no range past those in flight is asked for. */
TEST(faults, deinitcutsthereloadspipelineinflight)
{
    struct cut {
        const char *what;
        int held;      /* the held range's index */
        bool released; /* at deinit's wait for the thread */
    } cases[] = {
        {"the second range, released at deinit", 1, true},
        {"the second range, never released", 1, false},
        {"the fifth range, released at deinit", 4, true},
        {"the fifth range, never released", 4, false},
    };
    for (const cut &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        peer.answer("status", status(1, 9000));
        int gate = peer.hold(rangeline(c.held * 1000, c.held * 1000 + 1000), songs(c.held * 1000, 1000) + "OK\n");
        for (int from = 0; from < 9000; from += 1000) peer.answer(rangeline(from, from + 1000), songs(from, 1000) + "OK\n");
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        ASSERT_TRUE(peer.waitheld(gate));
        if (c.released) sdlonnext(SDLCALL_WAITTHREAD, [&] { peer.release(gate); });
        EXPECT_EQ(host.deinit(), 0);
        peer.release(gate);
        ASSERT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
        /* asked for: every range up to the held one, and at most the two
           behind it (which the peer records only as far as it read them
           before the connection went) */
        std::vector<std::string> most = {"command_list_ok_begin", TAGS_CLEAR, TAGS_SIX, "command_list_end"};
        for (int k = 0; k <= c.held + 2; k++) most.push_back(rangeline(k * 1000, k * 1000 + 1000));
        std::vector<std::string> lines = reloadlines(peer);
        EXPECT_GE(lines.size(), most.size() - 2);
        EXPECT_LE(lines.size(), most.size());
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), most.begin())) << ::testing::PrintToString(lines);
        EXPECT_EQ(host.linecount(), 1u) << host.transcript(); /* the connect's line alone */
    }
}


/* The refresh's status and current song come in one command list; an
   answer to it that is refused, broken or cut fails the refresh with code
   17 and the reason, and the player is disconnected.  Each case's answer
   is the one of the refresh after a command, once connected. */
TEST(faults, abrokenstatusorsongfailstherefresh)
{
    struct broken {
        const char *command;
        const char *answer; /* empty: the connection closed instead */
        const char *reason;
    } cases[] = {
        {"status", "ACK [4@0] {status} you don't have permission\n", "you don't have permission"},
        {"currentsong", "ACK [5@1] {currentsong} no current song\n", "no current song"},
        {"currentsong", "file: a.flac\nTitle without a colon\nOK\n", "Failed to parse MPD response"},
        /* an OK inside the list where its list_OK belongs */
        {"status", "volume: 50\nOK\nOK\n", "Failed to parse MPD response"},
        {"currentsong", "", "Connection closed by the server"},
    };
    for (const broken &c : cases) {
        SCOPED_TRACE(std::string(c.command) + ": " + c.answer);
        scriptedpeer peer;
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 0));
        if (c.answer[0])
            peer.answer(c.command, c.answer, 1);
        else
            peer.drop(c.command, 1);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("random", "1"), 1);
        EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd")));
        EXPECT_TRUE(host.hasline(errorline(17, c.reason), from)) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), "0");
    }
}

/* The current song is read as libmpdclient reads one: lines ahead of its
   "file" are passed over, and a second song is not taken for it. */
TEST(faults, thecurrentsongisthefirstfileofitsanswer)
{
    struct answered {
        const char *song;
        const char *shown;
    } cases[] = {
        {"Title: Stray\nfile: a.flac\nTitle: Alpha\nOK\n", "Alpha"},
        {"file: a.flac\nTitle: Alpha\nfile: b.flac\nTitle: Beta\nOK\n", "Alpha"},
        /* times that nothing shows, passed over unparsed */
        {"file: a.flac\nLast-Modified: 2026-12-31T18:58:35Z\nAdded: x\nTitle: Alpha\nOK\n", "Alpha"},
    };
    for (const answered &c : cases) {
        SCOPED_TRACE(c.song);
        scriptedpeer peer;
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 0));
        peer.answer("status", scriptedpeer::statusreply("state: play\nsong: 0\nsongid: 1\n"));
        peer.answer("currentsong", c.song);
        EXPECT_EQ(host.setparam("random", "1"), 1);
        EXPECT_TRUE(waituntil([&] { return host.getparam("cp", "%T") == c.shown; })) << host.getparam("cp", "%T");
        EXPECT_EQ(host.getparam("connect"), "1");
    }
}
