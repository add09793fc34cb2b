/* Repeats of a command given while one is pending, as a key held down
   gives them faster than the server answers: folded into the pending one,
   so that nothing typed is lost and the list does not fill.  The peer
   holds the answer to the first request while the rest are given. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct requestpair {
    const char *name;
    const char *value;
};

/* n times the same request. */
std::vector<requestpair> times(int n, const char *name, const char *value = "")
{
    return std::vector<requestpair>(n, requestpair{name, value});
}

std::vector<std::string> skiplist(const char *line, int n)
{
    std::vector<std::string> out{"command_list_begin"};
    for (int i = 0; i < n; i++) out.push_back(line);
    out.push_back("command_list_end");
    return out;
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}

/* The first request is held: everything given meanwhile is pending behind
   it.  The peer plays position 2 of 300 s at 0 s, volume 50, whatever was
   asked before, so each step is seen from there. */
TEST(merge, repeatsarefoldedintothependingcommand)
{
    struct mergecase {
        const char *what;
        const char *held; /* the first request's command, whose answer is held */
        std::vector<requestpair> given; /* the first one, then those pending */
        std::vector<std::string> sent;
    } cases[] = {
        {"50 volume steps: +250, clamped", "setvol", times(50, "volp"), {"setvol \"55\"", "setvol \"100\""}},
        {"steps up add up", "setvol", times(3, "volp"), {"setvol \"55\"", "setvol \"65\""}},
        {"steps down add up", "setvol", times(4, "volm"), {"setvol \"45\"", "setvol \"30\""}},
        {"vol +N and volp alike", "setvol", {{"volp", ""}, {"vol", "+3"}, {"volp", ""}, {"vol", "+2%"}},
         {"setvol \"55\"", "setvol \"65\""}},
        {"a step back is a command of its own", "setvol",
         {{"volp", ""}, {"volp", ""}, {"volp", ""}, {"volm", ""}, {"volm", ""}},
         {"setvol \"55\"", "setvol \"65\"", "setvol \"55\""}},
        {"a set takes the steps after it along", "setvol",
         {{"volp", ""}, {"vol", "20"}, {"volp", ""}, {"vol", "-3"}, {"volm", ""}},
         {"setvol \"55\"", "setvol \"17\""}},
        {"a set wins over what came before", "setvol", {{"volp", ""}, {"volp", ""}, {"vol", "150"}, {"vol", "30"}},
         {"setvol \"55\"", "setvol \"30\""}},
        {"mute is not a step", "setvol", {{"volp", ""}, {"volp", ""}, {"mute", ""}, {"volp", ""}},
         {"setvol \"55\"", "setvol \"60\"", "setvol \"0\"", "setvol \"5\""}},
        {"nexts as a count", "next", times(4, "next"), plus({"next"}, skiplist("next", 3))},
        {"prevs as a count", "previous", times(3, "prev"), plus({"previous"}, skiplist("previous", 2))},
        {"a next and a prev by turns", "next", {{"next", ""}, {"prev", ""}, {"next", ""}, {"next", ""}},
         plus({"next", "previous"}, skiplist("next", 2))},
        {"the last seek to a place wins", "seekcur",
         {{"seek", "10"}, {"seek", "50"}, {"seek", "1:00"}, {"seek", "0:45"}},
         {"seekcur \"30.000\"", "seekcur \"45.000\""}},
        {"seconds on add up", "seekcur", times(4, "seek", "+10"), {"seekcur \"10.000\"", "seekcur \"30.000\""}},
        {"seconds add to a time", "seekcur", {{"seek", "0:10"}, {"seek", "1:00"}, {"seek", "+15"}, {"seek", "-1:30"}},
         {"seekcur \"10.000\"", "seekcur \"0.000\""}},
        {"seconds back are a command of their own", "seekcur",
         {{"seek", "0:10"}, {"seek", "+20"}, {"seek", "-5"}, {"seek", "-5"}},
         {"seekcur \"10.000\"", "seekcur \"20.000\"", "seekcur \"0.000\""}},
        {"seconds after a per cent are a command of their own", "seekcur",
         {{"seek", "0:10"}, {"seek", "50"}, {"seek", "+10"}, {"seek", "+10"}},
         {"seekcur \"10.000\"", "seekcur \"150.000\"", "seekcur \"20.000\""}},
        {"a seek past the end, folded, plays the next song", "seekcur", times(31, "seek", "+10"),
         {"seekcur \"10.000\"", "next"}},
        {"other commands stay apart", "setvol", {{"volp", ""}, {"random", "1"}, {"random", "1"}, {"volp", ""}},
         {"setvol \"55\"", "random \"1\"", "random \"1\"", "setvol \"60\""}},
    };
    for (const mergecase &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        peer.answer("status", status(1, 5, 2, 300));
        peer.answer("currentsong", songs(2, 1, 300) + "OK\n");
        peer.answer("playlistinfo", songs(0, 5, 300) + "OK\n");
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        size_t from = peer.received().size();
        int gate = peer.hold(c.held);
        ASSERT_EQ(host.setparam(c.given[0].name, c.given[0].value), 1);
        ASSERT_TRUE(peer.waitheld(gate));
        for (size_t i = 1; i < c.given.size(); i++)
            EXPECT_EQ(host.setparam(c.given[i].name, c.given[i].value), 1) << i;
        peer.release(gate);
        EXPECT_EQ(host.setparam("consume", "1"), 1); /* the marker */
        EXPECT_TRUE(peer.waitreceived("consume \"1\"", from));
        EXPECT_EQ(commandssince(peer, from), plus(c.sent, {"consume \"1\""}));
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0) << host.transcript();
    }
}

/* The refreshes the thread queues behind each command it runs stand for no
   request of the player's: a repeat is folded into the command pending
   before them.  A volume step is held, a mode and a second step are
   given; the mode's request is held in its turn, with the second step
   pending and the refresh behind the first one after it: the steps given
   then are folded past that refresh into the second. */
TEST(merge, arepeatisfoldedpastapendingrefresh)
{
    scriptedpeer peer;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t from = peer.received().size();
    int first = peer.hold("setvol");
    ASSERT_EQ(host.setparam("volp"), 1);
    ASSERT_TRUE(peer.waitheld(first));
    ASSERT_EQ(host.setparam("random", "1"), 1);
    ASSERT_EQ(host.setparam("volp"), 1);
    int mode = peer.hold("random");
    peer.release(first);
    ASSERT_TRUE(peer.waitheld(mode));
    for (int i = 0; i < 3; i++) EXPECT_EQ(host.setparam("volp"), 1) << i;
    peer.release(mode);
    EXPECT_EQ(host.setparam("consume", "1"), 1);
    EXPECT_TRUE(peer.waitreceived("consume \"1\"", from));
    /* From the cached volume, the peer's 50 and then 55: the four steps
       after the first in one request, ahead of the refresh. */
    EXPECT_EQ(commandssince(peer, from),
              (std::vector<std::string>{"setvol \"55\"", "random \"1\"", "setvol \"75\"", "consume \"1\""}));
}
