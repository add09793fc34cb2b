/* Servers that die and peers that misbehave: every case ends in the
   plug-in's own messages and a plug-in that connects again. */
#include "reliabilitycheck.h"
#include "support/connectserver.h"
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace testsupport;

namespace {

/* The error line of a failed command, then the disconnect, in that order. */
void expectcommandfailure(testhost &host, size_t from, const std::string &code)
{
    ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd", from)) << host.transcript();
    std::vector<consoleline> lines = host.lines();
    size_t error = lines.size(), gone = lines.size();
    for (size_t i = from; i < lines.size(); i++) {
        if (error == lines.size() && lines[i].text.find("melodeck: mpd command error (cmd: " + code) == 0)
            error = i;
        if (lines[i].text == "melodeck: disconnected from mpd") gone = i;
    }
    ASSERT_LT(error, gone) << host.transcript();
    EXPECT_EQ(lines[error].type, melodeck::MSG_ERROR);
    EXPECT_TRUE(lines[error].safe);
    EXPECT_EQ(host.getparam("disconnect"), "1");
    for (const consoleline &line : lines) EXPECT_EQ(linefault(line), "") << line.text;
}

std::vector<std::string> longqueue(int n)
{
    std::vector<std::string> uris;
    std::vector<std::string> songs = mpdserveroptions::testsongs();
    for (int i = 0; i < n; i++) uris.push_back(songs[i % songs.size()]);
    return uris;
}

}

TEST(faults, serverkilledduringaqueuereload)
{
    mpdserveroptions options;
    options.queue = longqueue(10000);
    mpdserver server(options);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(host.connect(server.connectvalue()));

    /* A reload of ten thousand entries takes a while: catch one under way,
       the first one or, when that was missed, the one that another
       client's change starts.  "busy" needs no queue lock and is asked a
       thousand times between two looks at the length, which tell a reload
       that ended unseen. */
    bool busy = false;
    int length = 10000;
    for (int attempt = 0; attempt < 20 && !busy; attempt++) {
        if (attempt) {
            server.mpc({"add", "01-first.flac"});
            length++;
        }
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DEADLINE_MS);
        bool over = false;
        while (!busy && !over && std::chrono::steady_clock::now() < end) {
            for (int poll = 0; poll < 1000 && !busy; poll++) busy = host.getparam("queue", "busy") == "1";
            over = host.getparam("queue", "length") == std::to_string(length);
        }
    }
    ASSERT_TRUE(busy) << "no reload seen";
    size_t from = host.linecount();
    server.kill9();
    expectcommandfailure(host, from, "17");
    EXPECT_EQ(host.getparam("queue", "busy"), "error: not connected");

    server.restart();
    ASSERT_TRUE(host.connect(server.connectvalue()));
}

TEST(faults, serverkilledbetweencommands)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    ASSERT_EQ(host.setparam("play", "1"), 1);

    size_t from = host.linecount();
    server.kill9();
    /* Whichever runs first, these commands or the idle refresh, fails; the
       rest are discarded with the connection. */
    host.setparam("vol", "10");
    host.setparam("next", "");
    host.setparam("xfade", "7");
    expectcommandfailure(host, from, "");

    server.restart();
    ASSERT_TRUE(host.connect(server.connectvalue()));
    ASSERT_EQ(host.setparam("vol", "33"), 1);
    EXPECT_TRUE(waituntil([&] { return server.mpcline({"volume"}).find("33%") != std::string::npos; }))
        << server.mpcline({"volume"});
}

/* The connection goes while the server has the volume request: what a
   server killed at that moment looks like from here. */
TEST(faults, connectioncutduringavolumechange)
{
    scriptedpeer peer;
    peer.drop("setvol", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(host.connect(peer.connectvalue()));
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("vol", "55"), 1);
    expectcommandfailure(host, from, "10");
    EXPECT_TRUE(peer.waitreceived("setvol \"55\""))
        << ::testing::PrintToString(peer.received());
    ASSERT_TRUE(host.connect(peer.connectvalue()));
}

struct replyfault {
    const char *name;
    const char *command; /* the request answered badly */
    const char *reply;   /* what comes instead of a proper answer */
};

class badreplies : public ::testing::TestWithParam<replyfault> {};

TEST_P(badreplies, endinacommanderrorandapluginthatconnectsagain)
{
    const replyfault &f = GetParam();
    scriptedpeer peer;
    /* the connect reads the status once before the refresh does */
    if (std::string(f.command) == "status") peer.answer("status", scriptedpeer::statusreply(), 1);
    peer.answer(f.command, f.reply, 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
    /* The first refresh right after the connect meets the bad reply. */
    expectcommandfailure(host, from, "17");
    ASSERT_TRUE(host.connect(peer.connectvalue()));
}

INSTANTIATE_TEST_SUITE_P(
    faults, badreplies,
    ::testing::Values(replyfault{"malformedstatus", "status", "volume 50 without a colon\nOK\n"},
                      replyfault{"garbagecurrentsong", "currentsong", "\x01\x02\x03\nOK\n"},
                      replyfault{"ackwithoutcode", "status", "ACK nonsense\n"},
                      replyfault{"binaryjunk", "status", "\xff\xfe\n\n\n"}),
    [](const ::testing::TestParamInfo<replyfault> &info) { return std::string(info.param.name); });

/* Greeted, and gone at the first request: no connection was made, so the
   connect fails, and the next one works. */
TEST(faults, peerthatclosesrightafteritsgreeting)
{
    scriptedpeer peer;
    peer.drop("status", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
    std::string failed = "melodeck: connection to mpd 127.0.0.1:" + std::to_string(peer.port()) +
                         " failed (Connection closed by the server)";
    ASSERT_TRUE(host.waitline(failed, from)) << host.transcript();
    ASSERT_TRUE(waituntil([&] { return host.getparam("disconnect") == "1"; }));
    EXPECT_EQ(host.texts(from), std::vector<std::string>{failed});
    ASSERT_TRUE(host.connect(peer.connectvalue()));
}
