/* The refresh of a queue loaded before, against the scripted peer: what it
   asks for when the queue's version changes (the changes since the cached
   version, then only the songs it does not hold), what the cached queue
   shows afterwards, and the change lists it refuses. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

/* "cpos"/"Id" lines for (position, id) pairs, with the closing OK. */
std::string changes(const std::vector<std::pair<int, int>> &list)
{
    std::string out;
    for (const auto &c : list) out += "cpos: " + std::to_string(c.first) + "\nId: " + std::to_string(c.second) + "\n";
    return out + "OK\n";
}

/* One song as "playlistinfo" or "playlistid" lists it. */
std::string song(int pos, int id, const std::string &title)
{
    return "file: song" + std::to_string(id) + ".flac\nTime: 10\nTitle: " + title + "\nPos: " +
           std::to_string(pos) + "\nId: " + std::to_string(id) + "\n";
}

/* Every line received from index from on but the polling, idle mode and
   the tag set that a full reload narrows first (in a command list). */
std::vector<std::string> requestssince(const scriptedpeer &peer, size_t from)
{
    std::vector<std::string> received = peer.received(), out;
    received.erase(received.begin(), received.begin() + std::min(from, received.size()));
    std::vector<std::string> all = scriptedpeer::withoutrefreshes(received);
    for (size_t i = 0; i < all.size(); i++)
        if (all[i] != "status" && all[i] != "currentsong" && all[i].rfind("idle", 0) != 0 && all[i] != "noidle" &&
            all[i] != "outputs" && all[i].rfind("command_list", 0) != 0 && all[i].rfind("tagtypes", 0) != 0)
            out.push_back(all[i]);
    return out;
}

std::vector<std::string> titles(testhost &host)
{
    std::vector<std::string> out;
    int length = std::stoi(host.getparam("queue", "length"));
    for (int i = 0; i < length; i++) out.push_back(host.getparam("queue", "get " + std::to_string(i) + " %T"));
    return out;
}

std::vector<std::string> titled(const std::vector<int> &positions)
{
    std::vector<std::string> out;
    for (int p : positions) out.push_back("title " + std::to_string(p));
    return out;
}

/* The change list's request for positions first to end. */
std::string window(unsigned first, unsigned end)
{
    return "plchangesposid \"1\" \"" + std::to_string(first) + ":" + std::to_string(end) + "\"";
}

/* The windows of a change list where every position may have changed, as
   (first, end): 16,384 positions each, the span of the last two halved
   window by window down to one of at most 2,048. */
std::vector<std::pair<unsigned, unsigned>> densewindows(unsigned length)
{
    std::vector<std::pair<unsigned, unsigned>> out;
    for (unsigned first = 0; first < length;) {
        unsigned rest = length - first, end = first + 16384;
        if (rest <= 2 * 16384) end = rest <= 2048 ? length : first + rest / 2;
        out.push_back({first, end});
        first = end;
    }
    return out;
}

/* A peer whose queue is five songs ("title 0" to "title 4", ids 1 to 5) at
   version 1 for the connect and the first refresh; the next status, held
   until the test lets it go, reports version 2 with length entries (or
   the statuses given), greeting with the protocol version given. */
struct editedpeer {
    scriptedpeer peer;
    testhost host;
    int gate;
    size_t from = 0;

    explicit editedpeer(int length, const std::string &greeting = "OK MPD 0.23.0\n")
        : editedpeer(status(1, 5), status(2, length), greeting) {}
    /* The first status and the edit's, as given. */
    editedpeer(const std::string &first, const std::string &edited, const std::string &greeting = "OK MPD 0.23.0\n")
        : peer(greeting) {
        peer.answer("status", first, 2);
        gate = peer.hold("status", edited);
        peer.answer("status", edited);
        peer.answer("playlistinfo \"0:5\"", songs(0, 5) + "OK\n", 1);
    }
    /* Connected, first refresh done; then the edit's refresh let go. */
    bool start(int cached = 5) {
        if (!host.init() || !connectpeer(host, peer, cached) || !peer.waitheld(gate)) return false;
        from = peer.received().size();
        peer.release(gate);
        return true;
    }
};

}

/* Each edit as the server reports it, what the refresh asks for besides
   the change list, and the queue it ends with. */
TEST(changelist, asksonlyforwhatthecachedoesnothold)
{
    struct edit {
        const char *what;
        int length;
        std::string changelist;
        std::vector<std::pair<std::string, std::string>> fetches; /* request, answer */
        std::vector<std::string> requests;
        std::vector<std::string> queue;
    } edits[] = {
        /* positions past the cached queue come as whole songs with the
           list: nothing to fetch after it */
        {"one song appended", 6, changes({}), {{"plchanges", song(5, 6, "title 5") + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:6\""}, titled({0, 1, 2, 3, 4, 5})},
        {"the first moved to the end, then two appended", 7,
         changes({{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 1}}),
         {{"plchanges", song(5, 6, "new 5") + song(6, 7, "new 6") + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:7\""},
         {"title 1", "title 2", "title 3", "title 4", "title 0", "new 5", "new 6"}},
        {"the first deleted", 4, changes({{0, 2}, {1, 3}, {2, 4}, {3, 5}}), {},
         {"plchangesposid \"1\" \"0:4\""}, titled({1, 2, 3, 4})},
        {"the last deleted", 4, changes({}), {}, {"plchangesposid \"1\" \"0:4\""}, titled({0, 1, 2, 3})},
        {"a middle one deleted", 4, changes({{2, 4}, {3, 5}}), {}, {"plchangesposid \"1\" \"0:4\""},
         titled({0, 1, 3, 4})},
        {"the last moved to the front", 5, changes({{0, 5}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), {},
         {"plchangesposid \"1\" \"0:5\""}, titled({4, 0, 1, 2, 3})},
        {"the first moved to the end", 5, changes({{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 1}}), {},
         {"plchangesposid \"1\" \"0:5\""}, titled({1, 2, 3, 4, 0})},
        {"two swapped", 5, changes({{1, 4}, {3, 2}}), {}, {"plchangesposid \"1\" \"0:5\""}, titled({0, 3, 2, 1, 4})},
        {"shuffled", 5, changes({{0, 3}, {1, 5}, {2, 4}, {3, 1}, {4, 2}}), {}, {"plchangesposid \"1\" \"0:5\""},
         titled({2, 4, 3, 0, 1})},
        {"tags changed in place", 5, changes({{2, 3}}), {{"playlistid \"3\"", song(2, 3, "retagged") + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "playlistid \"3\""},
         {"title 0", "title 1", "retagged", "title 3", "title 4"}},
        {"three inserted at the front", 8, changes({{0, 10}, {1, 11}, {2, 12}, {3, 1}, {4, 2}}),
         {{"plchanges", song(5, 3, "title 2") + song(6, 4, "title 3") + song(7, 5, "title 4") + "OK\n"},
          {"playlistinfo \"0:3\"", song(0, 10, "new 0") + song(1, 11, "new 1") + song(2, 12, "new 2") + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:8\"", "playlistinfo \"0:3\""},
         {"new 0", "new 1", "new 2", "title 0", "title 1", "title 2", "title 3", "title 4"}},
        {"new ones and in-place ones in one run, a known one between, the last deleted", 4,
         changes({{0, 20}, {1, 2}, {2, 4}, {3, 21}}),
         {{"playlistinfo \"0:2\"", song(0, 20, "new 0") + song(1, 2, "retagged") + "OK\n"},
          {"playlistid \"21\"", song(3, 21, "new 3") + "OK\n"}},
         {"plchangesposid \"1\" \"0:4\"", "playlistinfo \"0:2\"", "playlistid \"21\""},
         {"new 0", "retagged", "title 3", "new 3"}},
        {"cleared", 0, changes({}), {}, {}, {}},
    };
    for (const edit &e : edits) {
        SCOPED_TRACE(e.what);
        editedpeer p(e.length);
        p.peer.answer("plchangesposid", e.changelist);
        for (const auto &f : e.fetches) p.peer.answer(f.first, f.second);
        ASSERT_TRUE(p.start());
        EXPECT_TRUE(waituntil([&] { return titles(p.host) == e.queue; })) << ::testing::PrintToString(titles(p.host));
        EXPECT_EQ(requestssince(p.peer, p.from), e.requests);
        EXPECT_EQ(p.host.getparam("connect"), "1");
        EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
    }
}

/* A change list no server sends: a position at or past the status's
   length, positions out of order or repeated, a position without its id.
   The refresh fails with code 17 and the player is disconnected, instead
   of building a queue from it. */
TEST(changelist, abrokenchangelistfailstherefresh)
{
    struct broken {
        const char *what;
        std::string changelist;
        std::string text;
    } cases[] = {
        {"position at the length", changes({{5, 9}}), "a change list past the queue's end"},
        {"position far past the length", changes({{4000000, 9}}), "a change list past the queue's end"},
        {"positions out of order", changes({{3, 4}, {1, 2}}), "a change list out of order"},
        {"a position twice", changes({{2, 3}, {2, 4}}), "a change list out of order"},
        {"a position without an id", "cpos: 2\nOK\n", "a change list's position without its id"},
        {"two positions, one id", "cpos: 1\ncpos: 2\nId: 3\nOK\n", "a change list's position without its id"},
        {"an id without a position", "Id: 3\nOK\n", "a change list's id without its position"},
        {"a position that is no number", "cpos: two\nId: 3\nOK\n", "a malformed position in a change list"},
        {"a negative position", "cpos: -1\nId: 3\nOK\n", "a malformed position in a change list"},
        {"an id past 32 bits", "cpos: 2\nId: 4294967296\nOK\n", "a malformed id in a change list"},
    };
    for (const broken &c : cases) {
        SCOPED_TRACE(c.what);
        editedpeer p(5);
        p.peer.answer("plchangesposid", c.changelist);
        ASSERT_TRUE(p.start());
        EXPECT_TRUE(p.host.waitline(plugintext("disconnected from mpd")));
        EXPECT_EQ(p.host.count(errorline(17, c.text)), 1) << p.host.transcript();
        EXPECT_EQ(p.host.getparam("disconnect"), "1");
    }
    /* the same of the songs past the cached ones, listed whole */
    const std::string nopos = "file: a.flac\nTitle: a\nId: 6\n";
    struct brokensongs {
        const char *what;
        std::string listing;
        std::string text;
    } songcases[] = {
        {"a song without its position", nopos + "OK\n", "a change list's song without its position"},
        {"a song without its id", "file: a.flac\nPos: 5\nOK\n", "a change list's song without its id"},
        {"a position before the window", song(4, 6, "a") + "OK\n", "a change list out of order"},
        {"a position past the length", song(5, 6, "a") + song(6, 7, "b") + "OK\n", "a change list past the queue's end"},
        {"a position twice", song(5, 6, "a") + song(5, 7, "b") + "OK\n", "a change list out of order"},
        {"a line that is no pair", song(5, 6, "a") + "garbage\nOK\n", "Failed to parse MPD response"},
    };
    for (const brokensongs &c : songcases) {
        SCOPED_TRACE(c.what);
        editedpeer p(6);
        p.peer.answer("plchangesposid", changes({}));
        p.peer.answer("plchanges", c.listing);
        ASSERT_TRUE(p.start());
        EXPECT_TRUE(p.host.waitline(plugintext("disconnected from mpd")));
        EXPECT_EQ(p.host.count(errorline(17, c.text)), 1) << p.host.transcript();
    }
}

/* The queue changed again between the status and the change list, or
   before a song was fetched: a position that nothing fills, a song gone.
   No fault: the entries before it are kept, the player stays connected,
   and the version is forgotten, so that the next refresh lists the queue
   whole. */
TEST(changelist, aqueuechangedagainunderthereloadisnoerror)
{
    struct again {
        const char *what;
        int length;
        std::string changelist;
        std::vector<std::pair<std::string, std::string>> fetches;
        const char *kept;
    } cases[] = {
        {"a new position not listed", 7, changes({}), {{"plchanges", song(5, 6, "title 5") + "OK\n"}}, "6"},
        {"the song to fetch is gone", 5, changes({{2, 3}}),
         {{"playlistid \"3\"", "ACK [50@0] {playlistid} No such song\n"}}, "2"},
        {"the range to fetch ran short", 5, changes({{1, 2}, {2, 3}}),
         {{"playlistinfo \"1:3\"", song(1, 2, "title 1") + "OK\n"}}, "2"},
    };
    for (const again &c : cases) {
        SCOPED_TRACE(c.what);
        editedpeer p(c.length);
        p.peer.answer("plchangesposid", c.changelist);
        for (const auto &f : c.fetches) p.peer.answer(f.first, f.second);
        std::string full = "playlistinfo \"0:" + std::to_string(c.length) + "\"";
        int relisted = p.peer.hold(full, songs(0, c.length) + "OK\n");
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.peer.waitheld(relisted));
        EXPECT_EQ(p.host.getparam("queue", "length"), c.kept);
        EXPECT_EQ(p.host.getparam("connect"), "1");
        p.peer.release(relisted);
        ASSERT_TRUE(p.host.waitrefreshed(50, c.length));
        EXPECT_EQ(titles(p.host).back(), "title " + std::to_string(c.length - 1));
        EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
    }
}

/* A long queue's changes come in windows of 16,384 positions, so that no
   answer outgrows the server's output buffer and the server lists the
   next window while one is read: eight in flight, a "ping" standing in
   for each window no longer left to ask for.  Each window's answer names
   positions of that window only. */
TEST(changelist, longqueuesaskinwindows)
{
    /* fewer windows than are kept in flight, and more: each asked once,
       in order, the last ones tapered, the last one cut at the length */
    for (unsigned length : {20000u, 40000u, 140000u}) {
        SCOPED_TRACE(length);
        editedpeer p((int)length);
        std::vector<std::pair<unsigned, unsigned>> windows = densewindows(length);
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.peer.waitreceived(window(windows.back().first, length), p.from));
        std::vector<std::string> asked = requestssince(p.peer, p.from);
        ASSERT_GE(asked.size(), windows.size());
        for (size_t w = 0; w < windows.size(); w++) EXPECT_EQ(asked[w], window(windows[w].first, windows[w].second));
        EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
    }
    {
        SCOPED_TRACE("a position of the next window");
        editedpeer p(40000);
        p.peer.answer("plchangesposid \"1\" \"0:16384\"", changes({{16384, 9}}));
        ASSERT_TRUE(p.start());
        EXPECT_TRUE(p.host.waitline(plugintext("disconnected from mpd")));
        EXPECT_EQ(p.host.count(errorline(17, "a change list outside the range asked for")), 1) << p.host.transcript();
    }
    {
        /* read past libmpdclient: the refusal is cleared once the third
           window's answer is read too, and the queue listed whole in
           ranges, each answer the one asked for */
        SCOPED_TRACE("the second window refused, the third in flight");
        editedpeer p(40000);
        p.peer.answer(window(16384, 28192), "ACK [4@0] {plchangesposid} you don't have permission\n");
        p.peer.answer("playlistinfo \"0:1000\"", songs(0, 1000) + "OK\n");
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.peer.waitreceived("playlistinfo \"1000:2000\"", p.from));
        EXPECT_TRUE(waituntil([&] { return p.host.getparam("queue", "length") == "1000"; }));
        EXPECT_EQ(p.host.getparam("queue", "get 999 %T"), "title 999");
        EXPECT_EQ(p.host.getparam("connect"), "1");
        for (const std::string &t : p.host.texts()) EXPECT_EQ(t.find("mpd command error"), std::string::npos) << t;
    }
}

/* deinit while the change list's windows are in flight: the first read
   (short), the second held at the peer, the rest asked for behind it.  deinit
   cuts the connection under the read, whether the held window comes once
   deinit waits for the thread or never before deinit returns: nothing is
   printed and nothing more is asked for. */
TEST(changelist, deinitcutsthewindowsinflight)
{
    for (bool released : {true, false}) {
        SCOPED_TRACE(released ? "released at deinit" : "never released");
        editedpeer p(40000);
        int held = p.peer.hold(window(16384, 28192), "OK\n");
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.peer.waitheld(held));
        if (released) sdlonnext(SDLCALL_WAITTHREAD, [&] { p.peer.release(held); });
        EXPECT_EQ(p.host.deinit(), 0);
        p.peer.release(held);
        ASSERT_TRUE(p.peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
        std::vector<std::string> asked = requestssince(p.peer, p.from);
        /* the first answer short: every window left asked for behind it */
        std::vector<std::string> most;
        for (const auto &w : densewindows(40000)) most.push_back(window(w.first, w.second));
        EXPECT_GE(asked.size(), 2u);
        EXPECT_LE(asked.size(), most.size());
        EXPECT_TRUE(std::equal(asked.begin(), asked.end(), most.begin())) << ::testing::PrintToString(asked);
        EXPECT_EQ(p.host.linecount(), 1u) << p.host.transcript(); /* the connect's line alone */
    }
}

/* mpd lists every request that has come before it answers the first: where
   every position may have changed (the queue did not just grow by a few),
   the second window goes out once the first's answer begins and each
   later one once the answer two before it is read, so that the server
   lists each while the one before is read, and answers it on its own;
   once an answer comes short, every window left goes out together. */
TEST(changelist, densewindowsgooutoneatatime)
{
    editedpeer p(140000);
    std::vector<std::pair<int, int>> dense;
    for (int pos = 0; pos < 16384; pos++) dense.push_back({pos, 1000 + pos});
    int first = p.peer.hold(window(0, 16384), changes(dense));
    int second = p.peer.hold(window(16384, 32768), "OK\n");
    int third = p.peer.hold(window(32768, 49152));
    auto arrived = [&](const std::string &line) {
        return p.peer.waitfor([&](const peerlog &log) {
            return std::find(log.arrived.begin(), log.arrived.end(), line) != log.arrived.end();
        });
    };
    auto notyet = [&](const std::string &line) {
        std::vector<std::string> ahead = p.peer.log().arrived;
        return std::find(ahead.begin(), ahead.end(), line) == ahead.end();
    };
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.peer.waitheld(first));
    EXPECT_TRUE(notyet(window(16384, 32768))) << "asked before the answer began";
    p.peer.release(first);
    ASSERT_TRUE(p.peer.waitheld(second));
    /* the first read: the third asked for behind the held second, not the
       fourth */
    EXPECT_TRUE(arrived(window(32768, 49152)));
    EXPECT_TRUE(notyet(window(49152, 65536))) << "asked before the answer two before was read";
    p.peer.release(second);
    ASSERT_TRUE(p.peer.waitheld(third));
    /* the short answer: the rest asked for behind the held window */
    EXPECT_TRUE(arrived(window(densewindows(140000).back().first, 140000)));
    p.peer.release(third);
    EXPECT_TRUE(waituntil([&] { return p.host.getparam("queue", "busy") == "0"; }));
    EXPECT_EQ(p.host.getparam("connect"), "1");
    EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
}

/* Where ids may have come round (three versions on), the whole change
   list comes as songs: windows of 1,000 positions, as the ranges of a
   reload, three in flight, each sent once the answer three before it is
   read, so that the server's buffer holds no more than a reload's. */
TEST(changelist, songsofalistwhoseidsmayhavecomeroundcomeinwindows)
{
    editedpeer p(status(1, 5), status(4, 3500));
    auto songwindow = [](int first, int end) {
        return "plchanges \"1\" \"" + std::to_string(first) + ":" + std::to_string(end) + "\"";
    };
    int first = p.peer.hold(songwindow(0, 1000), songs(0, 1000) + "OK\n");
    p.peer.answer(songwindow(1000, 2000), songs(1000, 1000) + "OK\n");
    p.peer.answer(songwindow(2000, 3000), songs(2000, 1000) + "OK\n");
    p.peer.answer(songwindow(3000, 3500), songs(3000, 500) + "OK\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.peer.waitheld(first));
    EXPECT_TRUE(p.peer.waitfor([&](const peerlog &log) {
        return std::find(log.arrived.begin(), log.arrived.end(), songwindow(2000, 3000)) != log.arrived.end();
    }));
    std::vector<std::string> ahead = p.peer.log().arrived;
    EXPECT_EQ(std::find(ahead.begin(), ahead.end(), songwindow(3000, 3500)), ahead.end())
        << "asked before the answer three before was read";
    p.peer.release(first);
    ASSERT_TRUE(p.host.waitrefreshed(50, 3500));
    EXPECT_TRUE(waituntil([&] { return p.host.getparam("queue", "get 3499 %T") == "title 3499"; }));
    EXPECT_EQ(p.host.getparam("queue", "get 0 %T"), "title 0");
    EXPECT_EQ(requestssince(p.peer, p.from), (std::vector<std::string>{songwindow(0, 1000), songwindow(1000, 2000),
                                                                     songwindow(2000, 3000), songwindow(3000, 3500)}));
    EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
}

/* The songs a change list leaves to fetch (here three changed in place,
   apart) are asked for together, three requests in flight: the few
   entries a shuffle leaves in place cost one round trip, not one each.
   One gone before its fetch ends the refresh short, no error: the entries
   before it kept, the answers in flight behind it read and let go, so
   that the next command's answer is read as its own. */
TEST(changelist, thefetchesgooutinflight)
{
    struct fetches {
        const char *what;
        const char *second; /* the answer to the second fetch */
        std::vector<std::string> queue;
    } cases[] = {
        {"every song comes", 0, {"new 0", "title 1", "new 2", "title 3", "new 4"}},
        {"the second gone", "ACK [50@0] {playlistid} No such song\n", {"new 0", "title 1"}},
    };
    for (const fetches &c : cases) {
        SCOPED_TRACE(c.what);
        editedpeer p(5);
        p.peer.answer("plchangesposid", changes({{0, 1}, {2, 3}, {4, 5}}), 1);
        int first = p.peer.hold("playlistid \"1\"", song(0, 1, "new 0") + "OK\n");
        p.peer.answer("playlistid \"3\"", c.second ? c.second : song(2, 3, "new 2") + "OK\n", 1);
        p.peer.answer("playlistid \"5\"", song(4, 5, "new 4") + "OK\n", 1);
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.peer.waitheld(first));
        EXPECT_TRUE(p.peer.waitfor([](const peerlog &log) {
            return std::find(log.arrived.begin(), log.arrived.end(), "playlistid \"5\"") != log.arrived.end();
        })) << "the third asked for only once the first was answered";
        p.peer.release(first);
        ASSERT_TRUE(waituntil([&] { return p.host.getparam("queue", "busy") == "0"; }));
        EXPECT_EQ(titles(p.host), c.queue);
        size_t mark = p.peer.received().size();
        EXPECT_EQ(p.host.setparam("vol", "40"), 1);
        ASSERT_TRUE(p.peer.waitfor([&](const peerlog &log) {
            auto vol = std::find(log.lines.begin() + (long)mark, log.lines.end(), "setvol \"40\"");
            return std::any_of(vol, log.lines.end(), [](const std::string &l) { return l.rfind("idle ", 0) == 0; });
        }));
        EXPECT_EQ(p.host.getparam("connect"), "1");
        EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
        EXPECT_EQ(p.host.linecount(), 1u) << p.host.transcript(); /* the connect's line alone */
    }
}

/* A long queue reversed, one song of it replaced and the first deleted, in
   one refresh: every id is looked for in the cache, window by window while
   the next is listed, the new song fetched, and the queue is the server's
   entry by entry. */
TEST(changelist, alongqueuereversedandeditedistheservers)
{
    const int cached = 40000, length = cached - 1;
    editedpeer p(status(1, cached), status(2, length));
    for (int first = 0; first < cached; first += 1000)
        p.peer.answer("playlistinfo \"" + std::to_string(first) + ":" + std::to_string(first + 1000) + "\"",
                      songs(first, 1000) + "OK\n", 1);
    /* position pos holds the song of id cached - pos, cached at cached -
       pos - 1; the new song at 20000 */
    for (const auto &w : densewindows(length)) {
        int first = (int)w.first, end = (int)w.second;
        std::vector<std::pair<int, int>> list;
        for (int pos = first; pos < end; pos++) list.push_back({pos, pos == 20000 ? 90000 : cached - pos});
        p.peer.answer(window(first, end), changes(list), 1);
    }
    p.peer.answer("playlistid \"90000\"", song(20000, 90000, "new") + "OK\n", 1);
    ASSERT_TRUE(p.start(cached));
    ASSERT_TRUE(p.host.waitrefreshed(50, length));
    std::vector<std::string> expected;
    for (int pos = 0; pos < length; pos++)
        expected.push_back(pos == 20000 ? "new" : "title " + std::to_string(cached - pos - 1));
    EXPECT_TRUE(titles(p.host) == expected);
    std::vector<std::string> fetched;
    for (const std::string &r : requestssince(p.peer, p.from))
        if (r.rfind("plchangesposid", 0) != 0) fetched.push_back(r);
    EXPECT_EQ(fetched, std::vector<std::string>{"playlistid \"90000\""});
    EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
}

/* A server that refuses a request the refresh makes for itself (the change
   list, a song or a range to fetch: an older server or another one) loses
   nothing: the refusal is cleared and the queue listed whole, in ranges,
   or at once when the server refuses ranges too; the player stays
   connected and sees no error. */
TEST(changelist, arefusedrequestliststhequeuewhole)
{
    const std::string refused = "ACK [5@0] {} unknown command\n";
    struct refusal {
        const char *what;
        std::vector<std::pair<std::string, std::string>> answers; /* request, answer, in order */
        std::vector<std::string> requests;
    } cases[] = {
        /* the songs past the cached ones asked for behind it */
        {"the change list",
         {{"plchangesposid", refused}, {"playlistinfo \"0:6\"", songs(0, 6) + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:6\"", "playlistinfo \"0:6\""}},
        {"the songs past the cached ones",
         {{"plchangesposid", changes({})}, {"plchanges", "ACK [0@0] {plchanges} Not implemented\n"},
          {"playlistinfo \"0:6\"", songs(0, 6) + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:6\"", "playlistinfo \"0:6\""}},
        {"the song to fetch",
         {{"plchangesposid", changes({{2, 3}})}, {"plchanges", song(5, 6, "title 5") + "OK\n"},
          {"playlistid \"3\"", "ACK [0@0] {playlistid} Not implemented\n"},
          {"playlistinfo \"0:6\"", songs(0, 6) + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:6\"", "playlistid \"3\"", "playlistinfo \"0:6\""}},
        {"the range to fetch, a song moved and one in place beside it",
         {{"plchangesposid", changes({{0, 5}, {1, 1}, {3, 20}, {4, 21}})},
          {"plchanges", song(5, 6, "title 5") + "OK\n"},
          {"playlistinfo \"3:5\"", "ACK [0@0] {playlistinfo} Not implemented\n"},
          {"playlistinfo \"0:6\"", songs(0, 6) + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:6\"", "playlistinfo \"3:5\"", "playlistinfo \"0:6\""}},
        {"the change list and the ranges",
         {{"plchangesposid", refused}, {"playlistinfo \"0:6\"", refused}, {"playlistinfo", songs(0, 6) + "OK\n"}},
         {"plchangesposid \"1\" \"0:5\"", "plchanges \"1\" \"5:6\"", "playlistinfo \"0:6\"", "playlistinfo"}},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.what);
        editedpeer p(6);
        for (const auto &a : c.answers) p.peer.answer(a.first, a.second, 1);
        ASSERT_TRUE(p.start());
        EXPECT_TRUE(waituntil([&] { return titles(p.host) == titled({0, 1, 2, 3, 4, 5}); }))
            << ::testing::PrintToString(titles(p.host));
        EXPECT_EQ(requestssince(p.peer, p.from), c.requests);
        EXPECT_EQ(p.host.getparam("connect"), "1");
        EXPECT_EQ(p.host.getparam("queue", "busy"), "0");
        EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
        for (const std::string &t : p.host.texts()) EXPECT_EQ(t.find("mpd command error"), std::string::npos) << t;
    }
}

/* The change list of a range came with protocol 0.20: a server of an
   older one (Mopidy speaks 0.19) is asked for the whole list, and its
   answer builds the queue as a windowed one does. */
TEST(changelist, anolderprotocolasksforthewholelist)
{
    editedpeer p(6, "OK MPD 0.19.0\n");
    p.peer.answer("plchangesposid", changes({{0, 5}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}}));
    p.peer.answer("playlistid \"6\"", song(5, 6, "title 5") + "OK\n");
    ASSERT_TRUE(p.start());
    EXPECT_TRUE(waituntil([&] { return titles(p.host) == titled({4, 0, 1, 2, 3, 5}); }))
        << ::testing::PrintToString(titles(p.host));
    EXPECT_EQ(requestssince(p.peer, p.from), (std::vector<std::string>{"plchangesposid \"1\"", "playlistid \"6\""}));
    EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
}

/* The whole list names the queue as it is when the server answers: grown
   since the status (Mopidy lets another client's adds come between), it
   names positions past the status's length.  The queue changed again
   under the refresh, which is no fault: the entries before are kept, the
   player stays connected, and the next refresh lists the queue whole. */
TEST(changelist, thewholelistofaqueuegrownsincethestatusisnoerror)
{
    editedpeer p(6, "OK MPD 0.19.0\n");
    p.peer.answer("plchangesposid", changes({{5, 6}, {6, 7}, {7, 8}}), 1);
    int relisted = p.peer.hold("playlistinfo \"0:6\"", songs(0, 6) + "OK\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.peer.waitheld(relisted));
    EXPECT_EQ(p.host.getparam("connect"), "1");
    p.peer.release(relisted);
    ASSERT_TRUE(p.host.waitrefreshed(50, 6));
    EXPECT_EQ(titles(p.host), titled({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
}

/* mpd hands its song ids out in a cycle of four times its longest queue,
   passing over those in use, so an id comes back only after three times
   that many others; one change (a version step) hands out at most that
   many (an add of a folder), so from three steps on, however short the
   queue, a change list's id may name a new song.  Here the middle song
   (id 3) is deleted and a new one appended with its id: within two steps
   the id is the deleted song's and its entry is taken over (mpd cannot
   give the id out again so soon); from three on the changed positions
   come as whole songs, or fetched from a server without windows, and the
   positions not reported stay as cached.  A version the server has gone
   back behind says nothing of the cache: the queue is listed whole. */
TEST(changelist, anidthatmayhavecomeroundistakenfromtheserver)
{
    const std::string moved = song(2, 4, "title 3") + song(3, 5, "title 4") + song(4, 3, "new");
    const std::vector<std::string> takenover = {"title 0", "title 1", "title 3", "title 4", "title 2"},
                                   fromserver = {"title 0", "title 1", "title 3", "title 4", "new"};
    const std::string windowed = "OK MPD 0.23.0\n", whole = "OK MPD 0.19.0\n";
    struct jump {
        const char *what;
        int to;
        std::string greeting;
        std::vector<std::string> requests;
        std::vector<std::string> queue;
    } cases[] = {
        {"one step", 11, windowed, {"plchangesposid \"10\" \"0:5\""}, takenover},
        {"two steps", 12, windowed, {"plchangesposid \"10\" \"0:5\""}, takenover},
        {"three steps", 13, windowed, {"plchanges \"10\" \"0:5\""}, fromserver},
        {"three times the queue and one more", 10 + 3 * 5 + 1, windowed, {"plchanges \"10\" \"0:5\""}, fromserver},
        {"two steps, no windows", 12, whole, {"plchangesposid \"10\""}, takenover},
        {"three steps, no windows", 13, whole, {"plchangesposid \"10\"", "playlistinfo \"2:5\""}, fromserver},
        {"backwards", 9, windowed, {"playlistinfo \"0:5\""}, fromserver},
    };
    for (const jump &c : cases) {
        SCOPED_TRACE(c.what);
        editedpeer p(status(10, 5), status(c.to, 5), c.greeting);
        p.peer.answer("plchangesposid", changes({{2, 4}, {3, 5}, {4, 3}}));
        p.peer.answer("plchanges", moved + "OK\n");
        p.peer.answer("playlistinfo \"2:5\"", moved + "OK\n");
        p.peer.answer("playlistinfo \"0:5\"", song(0, 1, "title 0") + song(1, 2, "title 1") + moved + "OK\n");
        ASSERT_TRUE(p.start());
        EXPECT_TRUE(waituntil([&] { return titles(p.host) == c.queue; })) << ::testing::PrintToString(titles(p.host));
        EXPECT_EQ(requestssince(p.peer, p.from), c.requests);
        EXPECT_EQ(p.host.count(plugintext("disconnected from mpd")), 0);
    }
}

/* A queue length no server sends: at or past 2^32 - 131,072 (-1 among
   them) the windows of the change list and the ranges of a reload would
   count round past 2^32 and ask on for ever.  A broken answer: code 17
   and the disconnect, at the first reload and at a change alike, with
   nothing asked for.  Written as the negative numbers they wrap from:
   libmpdclient reads the length with atoi, which on a 32-bit system stops
   a longer number at 2^31 - 1. */
TEST(changelist, alengthpastwhatthewindowscountisbroken)
{
    const char *lengths[] = {"-1", "-131072", "-65536"};
    for (const char *length : lengths) {
        std::string broken = scriptedpeer::statusreply(std::string("playlist: 2\nplaylistlength: ") + length + "\n");
        {
            SCOPED_TRACE(std::string("a change, length ") + length);
            editedpeer p(status(1, 5), broken);
            ASSERT_TRUE(p.start());
            EXPECT_TRUE(p.host.waitline(plugintext("disconnected from mpd")));
            EXPECT_EQ(p.host.count(errorline(17, "a queue length out of range")), 1) << p.host.transcript();
            EXPECT_EQ(requestssince(p.peer, p.from), std::vector<std::string>{});
        }
        {
            SCOPED_TRACE(std::string("the first reload, length ") + length);
            scriptedpeer peer;
            peer.answer("status", broken);
            testhost host;
            ASSERT_NE(host.init(), nullptr);
            EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
            EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd")));
            EXPECT_EQ(host.count(errorline(17, "a queue length out of range")), 1) << host.transcript();
            EXPECT_EQ(requestssince(peer, 0), std::vector<std::string>{});
        }
    }
}
