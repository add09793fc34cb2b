/* What an older server lacks, done with what it has, against the scripted
   peer: one announcing protocol 0.16 (as beets' BPD does), one announcing
   0.23 that refuses those requests as BPD does (an unknown command, a
   range it cannot read), and one announcing 0.19 (Mopidy's), which has
   them all.  Each step's requests exactly as sent, in order; no error
   line, the connection kept, and what a refusal taught remembered for
   the connection only. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

std::string unknown(const std::string &command)
{
    return "ACK [5@1] {} unknown command \"" + command + "\"\n";
}

std::string badtype(const std::string &command)
{
    return "ACK [2@0] {" + command + "} invalid type for argument\n";
}

const char NOSUCH[] = "ACK [50@1] {add} No such directory\n";

/* BPD's one output */
const char OUTPUTS[] = "outputid: 0\noutputname: gstreamer\noutputenabled: 1\nOK\n";

/* Plays position 2 of five 180 s songs, never changing: a search for
   "foo" finds two files. */
void playing(scriptedpeer &peer)
{
    peer.answer("status", status(1, 5, 2));
    peer.answer("currentsong", songs(2, 1) + "OK\n");
    peer.answer("playlistinfo", songs(0, 5) + "OK\n");
    peer.answer("outputs", OUTPUTS);
    peer.answer("add \"foo\"", NOSUCH);
    peer.answer("add \"extra\"", NOSUCH);
    peer.answer("search any \"foo\"", "file: a.flac\nTime: 60\nfile: b.flac\nTime: 60\nOK\n");
    peer.answer("search any \"extra\"", "file: extra/a.flac\nfile: extra/b.flac\nOK\n");
}

/* The refusals of a server that lacks them all. */
void lacking(scriptedpeer &peer)
{
    for (const char *command : {"searchadd", "seekcur", "toggleoutput"}) peer.answer(command, unknown(command));
    peer.answer("delete \"1:3\"", badtype("delete"));
    peer.answer("move \"5:7\" \"3\"", badtype("move"));
}

struct step {
    const char *name;
    const char *value;
    std::vector<std::string> requests;
    const char *line; /* printed for it; null: none */
};

const std::vector<std::string> SEARCHFOO = {
    "command_list_ok_begin", "add \"foo\"", "command_list_end", "search any \"foo\"",
    "command_list_begin", "add \"a.flac\"", "add \"b.flac\"", "command_list_end"};
const std::vector<std::string> DELETEEACH = {"command_list_begin", "delete \"2\"", "delete \"1\"",
                                             "command_list_end"};
const std::vector<std::string> INSERTEACH = {
    "command_list_ok_begin", "add \"extra\"", "command_list_end", "search any \"extra\"", "command_list_begin",
    "add \"extra/a.flac\"", "add \"extra/b.flac\"", "command_list_end", "move \"5:7\" \"3\"", "command_list_begin",
    "move \"5\" \"3\"", "move \"6\" \"4\"", "command_list_end"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> without(std::vector<std::string> a, const std::string &line)
{
    a.erase(std::remove(a.begin(), a.end(), line), a.end());
    return a;
}

/* Each step's requests, then a marker that says nothing else went out. */
void runsteps(testhost &host, scriptedpeer &peer, const std::vector<step> &steps)
{
    for (const step &s : steps) {
        SCOPED_TRACE(std::string(s.name) + " " + s.value);
        size_t from = peer.received().size();
        size_t lines = host.linecount();
        EXPECT_EQ(host.setparam(s.name, s.value), 1);
        if (s.line) {
            EXPECT_TRUE(host.waitline(plugintext(s.line), lines)) << host.transcript();
        }
        EXPECT_EQ(host.setparam("random", "1"), 1);
        ASSERT_TRUE(peer.waitreceived("random \"1\"", from));
        EXPECT_EQ(commandssince(peer, from), plus(s.requests, {"random \"1\""}));
        for (const std::string &t : host.texts(lines)) EXPECT_EQ(t.find("mpd command error"), std::string::npos) << t;
        EXPECT_EQ(host.getparam("connect"), "1");
    }
}

}

/* Announcing 0.16, it is never asked for what came later: a search and
   adds instead of searchadd, a seek on the song's position instead of
   seekcur, the output switched off from its known state; and a range it
   cannot read is deleted or moved entry by entry from then on. */
TEST(olderserver, protocol016)
{
    scriptedpeer peer("OK MPD 0.16.0\n");
    playing(peer);
    lacking(peer);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 5));
    runsteps(host, peer,
             {
                 {"queue", "add foo", SEARCHFOO, "added 2 songs"},
                 {"seek", "50", {"seek \"2\" \"89\""}, 0},
                 {"seek", "+10", {"seek \"2\" \"10\""}, 0},
                 {"output", "0", {"disableoutput \"0\""}, 0},
                 {"queue", "del 1-2", plus({"delete \"1:3\""}, DELETEEACH), 0},
                 {"queue", "del 1-2", DELETEEACH, 0},
                 {"queue", "insert extra", INSERTEACH, "added 2 songs"},
                 {"queue", "insert extra", without(INSERTEACH, "move \"5:7\" \"3\""), "added 2 songs"},
             });
}

/* A newer server that refuses them all the same is asked once each, and
   once more on its next connection. */
TEST(olderserver, refusedrequestsareremembered)
{
    scriptedpeer peer("OK MPD 0.23.0\n");
    playing(peer);
    lacking(peer);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 5));
    const std::vector<std::string> searchadd = {"command_list_ok_begin", "add \"foo\"", "command_list_end",
                                                "command_list_ok_begin", "searchadd any \"foo\"", "command_list_end"};
    std::vector<step> steps = {
        {"queue", "add foo", plus(searchadd, std::vector<std::string>(SEARCHFOO.begin() + 3, SEARCHFOO.end())),
         "added 2 songs"},
        {"queue", "add foo", SEARCHFOO, "added 2 songs"},
        {"seek", "50", {"seekcur \"89.000\"", "seek \"2\" \"89\""}, 0},
        {"seek", "50", {"seek \"2\" \"89\""}, 0},
        {"output", "0", {"toggleoutput \"0\"", "disableoutput \"0\""}, 0},
        {"output", "0", {"disableoutput \"0\""}, 0},
        {"queue", "del 1-2", plus({"delete \"1:3\""}, DELETEEACH), 0},
        {"queue", "del 1-2", DELETEEACH, 0},
    };
    runsteps(host, peer, steps);

    EXPECT_EQ(host.setparam("disconnect"), 1);
    ASSERT_TRUE(host.waitline(plugintext("disconnected from mpd")));
    ASSERT_TRUE(connectpeer(host, peer, 5));
    runsteps(host, peer, {steps[0], steps[2], steps[4], steps[6]});
}

/* Announcing 0.19, every one of them is made as it is; only the add's
   position, which came with 0.23.1, is not asked for: a move follows. */
TEST(olderserver, protocol019)
{
    scriptedpeer peer("OK MPD 0.19.0\n");
    playing(peer);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 5));
    runsteps(host, peer,
             {
                 {"queue",
                  "add foo",
                  {"command_list_ok_begin", "add \"foo\"", "command_list_end", "command_list_ok_begin",
                   "searchadd any \"foo\"", "command_list_end"},
                  "no songs found for foo"},
                 {"seek", "50", {"seekcur \"89.000\""}, 0},
                 {"output", "0", {"toggleoutput \"0\""}, 0},
                 {"queue", "del 1-2", {"delete \"1:3\""}, 0},
             });
}
