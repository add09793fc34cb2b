/* The server's news while the plug-in waits in MPD's idle mode: another
   client's changes reach the cached state and the announcement, the exact
   protocol of entering and leaving idle mode, and a server that dies while
   the plug-in listens. */
#include "reliabilitycheck.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

const char IDLE[] = "idle database playlist player mixer output options update";

/* The lines the peer received from index from on. */
std::vector<std::string> since(const scriptedpeer &peer, size_t from)
{
    std::vector<std::string> all = peer.received();
    return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
}

/* Waits until the peer has received n lines from index from on. */
bool receivedcount(const scriptedpeer &peer, size_t from, size_t n)
{
    return peer.waitfor([&](const peerlog &log) { return log.lines.size() >= from + n; });
}

/* Lines with "REFRESH" standing for the lines of one refresh. */
std::vector<std::string> expand(std::initializer_list<std::string> parts)
{
    std::vector<std::string> out;
    for (const std::string &part : parts) {
        if (part != "REFRESH") {
            out.push_back(part);
            continue;
        }
        std::vector<std::string> refresh = scriptedpeer::refreshlines();
        out.insert(out.end(), refresh.begin(), refresh.end());
    }
    return out;
}

/* The first index at or after from whose line is "noidle"; lines.size()
   when none. */
size_t noidleat(const std::vector<std::string> &lines, size_t from)
{
    for (size_t i = from; i < lines.size(); i++)
        if (lines[i] == "noidle") return i;
    return lines.size();
}

/* A way out of idle mode: a command given to the plug-in (none: the idle
   second running out), and the first line of its request. */
struct leaving {
    const char *what;
    const char *name, *value; /* setparam's; name 0 for the idle second */
    std::string first;
};

const leaving LEAVINGS[] = {
    {"a player command", "next", "", "next"},
    {"a queue edit", "queue", "save mix", "save \"mix\""},
    {"the idle second's refresh", 0, "", "command_list_ok_begin"},
};

/* Gives way.name and returns the n lines the peer received from the
   noidle that ended idle mode for it on.  On a machine that stalls the
   test for a second, the idle second's refresh may take that noidle
   first; such a try is given again. */
std::vector<std::string> leave(scriptedpeer &peer, testhost &host, const leaving &way, size_t n)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        size_t mark = peer.received().size();
        if (way.name) {
            EXPECT_EQ(host.setparam(way.name, way.value), 1);
        }
        size_t at = 0;
        bool came = peer.waitfor([&](const peerlog &log) {
            at = noidleat(log.lines, mark);
            return at + n <= log.lines.size();
        });
        if (!came) return {};
        std::vector<std::string> got = since(peer, at);
        got.resize(n);
        if (n < 2 || got[1] == way.first) return got;
    }
    return {};
}

}

/* Another client's next, volume, mode and queue edit each reach what the
   game reads; the song change is also announced with verbose. */
TEST(news, anotherclientschangesreachthecachedstate)
{
    mpdserver server;
    testhost host;
    connecthost(host, server.connectvalue());
    ASSERT_EQ(host.setparam("verbose", "1"), 1);
    ASSERT_EQ(host.setparam("cpfmt", "now %T"), 1);
    ASSERT_EQ(host.setparam("play", "0"), 1);
    ASSERT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "0" && host.getparam("play") == "1"; }));

    size_t from = host.linecount();
    server.mpc({"next"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "1"; }));
    EXPECT_TRUE(host.waitline("melodeck: now J", from)) << host.transcript();

    server.mpc({"volume", "37"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "37"; }));
    server.mpc({"random", "on"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("random") == "1"; }));
    server.mpc({"del", "5"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "4"; }));
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* Killed while the plug-in waits in idle mode: the failed refresh's line
   and the disconnect, as when a poll finds it gone. */
TEST(news, aserverkilledduringidleendsinthetwolines)
{
    mpdserver server;
    testhost host;
    connecthost(host, server.connectvalue());
    ASSERT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "5"; }));
    size_t from = host.linecount();
    server.kill9();
    ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd", from)) << host.transcript();
    std::vector<consoleline> lines = host.lines();
    ASSERT_EQ(lines.size(), from + 2) << host.transcript();
    EXPECT_EQ(lines[from].text.rfind("melodeck: mpd command error (cmd: 17) (", 0), 0u) << host.transcript();
}

/* The protocol: idle when nothing is pending, noidle before a command,
   a refresh at the news, and after an idle second without news the
   refresh that polls; nothing else. */
TEST(news, idlemodeonthewire)
{
    scriptedpeer peer;
    testhost host;
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(peer.waitreceived(IDLE));

    /* A command leaves idle mode first; its refresh follows, then idle. */
    size_t from = peer.received().size() - 1;
    ASSERT_EQ(host.setparam("next"), 1);
    ASSERT_TRUE(peer.waitreceived("next", from));
    std::vector<std::string> seen = peer.received();
    size_t next = std::find(seen.begin() + from, seen.end(), "next") - seen.begin();
    ASSERT_TRUE(receivedcount(peer, next - 2, 8));
    std::vector<std::string> got = since(peer, next - 2);
    got.resize(8);
    EXPECT_EQ(got, expand({IDLE, "noidle", "next", "REFRESH", IDLE}));

    /* The idle second ends without news: out of idle, the poll, back in. */
    from = next + 5;
    ASSERT_TRUE(receivedcount(peer, from, 7));
    std::vector<std::string> polled = since(peer, from);
    polled.resize(7);
    EXPECT_EQ(polled, expand({IDLE, "noidle", "REFRESH", IDLE}));
}

TEST(news, newsfromthepeerisrefreshedatonce)
{
    scriptedpeer peer;
    /* The first idle is answered by news at once, the rest as mpd does. */
    peer.answer("idle", "changed: player\nOK\n", 1);
    testhost host;
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(peer.waitreceived(IDLE));
    std::vector<std::string> seen = peer.received();
    size_t from = std::find(seen.begin(), seen.end(), IDLE) - seen.begin();
    ASSERT_TRUE(receivedcount(peer, from, 6));
    std::vector<std::string> got = since(peer, from);
    got.resize(6);
    EXPECT_EQ(got, expand({IDLE, "REFRESH", IDLE}));
}

/* The request that ends idle mode goes out with the noidle, not after its
   answer: while the peer holds that answer, the request has arrived.  Then
   the command's refresh, and idle mode again; not an error. */
TEST(news, therequestgoesoutwiththenoidle)
{
    for (const leaving &way : LEAVINGS) {
        SCOPED_TRACE(way.what);
        scriptedpeer peer;
        testhost host;
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(peer.waitreceived(IDLE));
        size_t from = host.linecount();
        /* The idle second's refresh may take the held noidle from a
           command on a stalled machine: the command is given again. */
        std::string behind;
        size_t at = 0;
        for (int attempt = 0; attempt < 5 && behind != way.first; attempt++) {
            size_t mark = peer.log().arrived.size();
            int gate = peer.hold("noidle");
            if (way.name) {
                EXPECT_EQ(host.setparam(way.name, way.value), 1);
            }
            ASSERT_TRUE(peer.waitheld(gate));
            ASSERT_TRUE(peer.waitfor([&](const peerlog &log) {
                size_t held = noidleat(log.arrived, mark);
                if (held + 1 >= log.arrived.size()) return false;
                behind = log.arrived[held + 1];
                return true;
            })) << "nothing sent behind the noidle while its answer was held";
            /* the held line is the last one received */
            at = peer.received().size() - 1;
            EXPECT_EQ(peer.received()[at], "noidle");
            peer.release(gate);
        }
        ASSERT_EQ(behind, way.first);
        std::vector<std::string> expected = expand({"noidle", "REFRESH", IDLE});
        if (way.name) expected.insert(expected.begin() + 1, way.first);
        ASSERT_TRUE(receivedcount(peer, at, expected.size()));
        std::vector<std::string> got = since(peer, at);
        got.resize(expected.size());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(host.getparam("connect"), "1");
        for (const std::string &text : host.texts(from)) EXPECT_EQ(text.find("error"), std::string::npos) << text;
    }
}

/* News that crosses the noidle (the server answered idle just before the
   noidle came, which it then leaves unanswered) comes ahead of the
   request's answer: read as the idle answer, never as the request's.  The
   refresh behind the request shows what the news was about (the outputs
   listed again: ahead of the refresh's own requests when the news came
   before the refresh, behind them when it came ahead of their answer), and
   no second one is asked for.  A search of the cached
   queue goes out as the status that tells whether the cache is up to
   date. */
TEST(news, newscrossingthenoidleisnoanswertotherequest)
{
    struct crossing {
        leaving way;
        std::vector<std::string> expected;
    } cases[] = {
        {LEAVINGS[0], expand({"noidle", "next", "outputs", "REFRESH", IDLE})},
        {LEAVINGS[1], expand({"noidle", "save \"mix\"", "outputs", "REFRESH", IDLE})},
        {LEAVINGS[2], expand({"noidle", "REFRESH", "outputs", IDLE})},
        {{"a search of the cached queue", "queue", "find zz", "status"},
         expand({"noidle", "status", "outputs", "REFRESH", IDLE})},
    };
    for (const crossing &c : cases) {
        SCOPED_TRACE(c.way.what);
        scriptedpeer peer;
        testhost host;
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(host.waitrefreshed(50, 0));
        ASSERT_TRUE(peer.waitreceived(IDLE));
        size_t from = host.linecount();
        peer.answer("noidle", "changed: mixer\nchanged: player\nchanged: output\nOK\n");
        peer.answer("status", scriptedpeer::statusreply("volume: 77\n"));
        EXPECT_EQ(leave(peer, host, c.way, c.expected.size()), c.expected);
        EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "77"; }));
        EXPECT_EQ(host.getparam("connect"), "1");
        for (const std::string &text : host.texts(from)) EXPECT_EQ(text.find("error"), std::string::npos) << text;
    }
}

/* The refresh's command list refused at its first request or in the
   middle: the refresh fails with its code and the connection goes, after
   exactly the lines of the list. */
TEST(news, arefreshlistrefusedendstheconnection)
{
    struct refusal {
        const char *command, *reply, *line;
    } cases[] = {
        {"status", "ACK [4@0] {status} you have no permission for \"status\"\n",
         "melodeck: mpd command error (cmd: 17) (you have no permission for \"status\")"},
        {"currentsong", "ACK [50@1] {currentsong} no current song here\n",
         "melodeck: mpd command error (cmd: 17) (no current song here)"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.command);
        scriptedpeer peer;
        testhost host;
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(peer.waitreceived(IDLE));
        size_t from = host.linecount();
        size_t mark = peer.received().size();
        peer.answer(c.command, c.reply, 1);
        ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd", from)) << host.transcript();
        EXPECT_EQ(host.texts(from), (std::vector<std::string>{c.line, "melodeck: disconnected from mpd"}));
        ASSERT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
        /* from the last noidle: the idle second before it may have
           passed unrefused on a stalled machine */
        std::vector<std::string> sent = since(peer, mark);
        size_t last = std::find(sent.rbegin(), sent.rend(), "noidle").base() - sent.begin();
        ASSERT_GT(last, 0u);
        EXPECT_EQ(std::vector<std::string>(sent.begin() + last - 1, sent.end()), expand({"noidle", "REFRESH"}));
    }
}

/* deinit while the server holds the answer to the noidle that went out
   with a request: the read waiting for it is cut, deinit returns, and not
   a line is printed. */
TEST(news, deinitwhilethenoidleanswerisheld)
{
    for (const leaving &way : LEAVINGS) {
        SCOPED_TRACE(way.what);
        scriptedpeer peer;
        testhost host;
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(peer.waitreceived(IDLE));
        size_t from = host.linecount();
        int gate = peer.hold("noidle");
        if (way.name) {
            EXPECT_EQ(host.setparam(way.name, way.value), 1);
        }
        ASSERT_TRUE(peer.waitheld(gate));
        EXPECT_EQ(host.deinit(), 0);
        EXPECT_EQ(host.linecount(), from) << host.transcript();
    }
}
