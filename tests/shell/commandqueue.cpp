/* The pending commands as the game feels them: the limit of 32, the order
   of execution, and how soon the processing thread takes a command up. */
#include "connectedplugin.h"

#include <chrono>
#include <future>

using namespace testsupport;

typedef pluginwithpeer commandqueue;

namespace {

std::string quoted(int n)
{
    return "\"" + std::to_string(n) + "\"";
}

/* Waits for the promise a hook keeps; false when it never came. */
bool settled(std::future<bool> &outcome)
{
    return outcome.wait_for(std::chrono::milliseconds(DEADLINE_MS)) == std::future_status::ready;
}

}

TEST_F(commandqueue, holdsthirtytwoandrefreshescountbutmaygobeyond)
{
    int pause = busywith("pause");

    /* The thread is busy and nothing is pending: 32 are accepted, the 32nd
       with 31 pending, and the next is refused without a word. */
    for (int i = 1; i <= 32; i++) ASSERT_EQ(host.setparam("play", std::to_string(i).c_str()), 1) << i;
    size_t lines = host.linecount();
    EXPECT_EQ(host.setparam("play", "33"), 0);
    EXPECT_EQ(host.linecount(), lines) << host.transcript();

    /* The pause's own refresh goes in behind the 32 (33 pending); then hold
       the first play: 31 plays and that refresh are pending, and the
       refresh counts. */
    int play1 = peer.hold("play " + quoted(1));
    peer.release(pause);
    ASSERT_TRUE(peer.waitheld(play1));
    EXPECT_EQ(host.setparam("next"), 0);
    EXPECT_EQ(host.linecount(), lines) << host.transcript();
    peer.release(play1);

    /* Every command ran in its order, then all 33 refreshes: none was
       refused for being past the limit. */
    std::vector<std::string> expected{"pause"};
    for (int i = 1; i <= 32; i++) expected.push_back("play " + quoted(i));
    std::vector<std::string> tail = refreshes(33);
    expected.insert(expected.end(), tail.begin(), tail.end());
    std::vector<std::string> all = peer.received();
    size_t start = std::find(all.begin(), all.end(), "pause") - all.begin();
    ASSERT_TRUE(peer.waitfor([&](const peerlog &log) { return log.lines.size() >= start + expected.size(); }));
    std::vector<std::string> got = receivedsince(start);
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(received("next"));
    EXPECT_FALSE(received("play " + quoted(33)));
}

TEST_F(commandqueue, runsoldestfirstthenonerefresheach)
{
    int pause = busywith("pause");
    ASSERT_EQ(host.setparam("next"), 1);
    ASSERT_EQ(host.setparam("prev"), 1);
    ASSERT_EQ(host.setparam("play", "2"), 1);
    ASSERT_EQ(host.setparam("vol", "20"), 1);
    ASSERT_EQ(host.setparam("xfade", "3"), 1);
    std::vector<std::string> all = peer.received();
    size_t start = all.size() - 1;
    ASSERT_EQ(all[start], "pause");
    peer.release(pause);

    std::vector<std::string> expected{"pause", "next", "previous", "play \"2\"", "setvol \"20\"", "crossfade \"3\""};
    std::vector<std::string> tail = refreshes(6);
    expected.insert(expected.end(), tail.begin(), tail.end());
    ASSERT_TRUE(peer.waitfor([&](const peerlog &log) { return log.lines.size() >= start + expected.size(); }));
    std::vector<std::string> got = receivedsince(start);
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
}

/* A command queued while the thread executes another is taken up before
   the thread waits again. */
TEST_F(commandqueue, commandqueuedwhilebusyrunsbeforethenextwait)
{
    int pause = busywith("pause");
    ASSERT_EQ(host.setparam("next"), 1);

    std::promise<bool> sentfirst;
    std::future<bool> outcome = sentfirst.get_future();
    sdlonnext(SDLCALL_CONDWAITTIMEOUT, [&] { sentfirst.set_value(received("next")); });
    peer.release(pause);
    ASSERT_TRUE(settled(outcome)) << "the thread never waited again";
    EXPECT_TRUE(outcome.get()) << "the thread went to sleep with next pending";
}

/* The thread has found the list empty and is about to wait when a command
   comes: the command's wake-up finds nobody waiting, and still the thread
   does not sleep over it. */
TEST(commandqueuewakeup, commandqueuedjustbeforethewaitisnotsleptover)
{
    scriptedpeer peer;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    /* init makes cmdlock, connlock, queuelock, processlock in this order;
       the thread takes processlock only to wait. */
    SDL_mutex *processlock = sdlcreatedmutex(4);
    ASSERT_NE(processlock, nullptr);

    sdlgate(processlock);
    ASSERT_TRUE(sdlwaitgate()) << "the idle thread never went to wait again";
    ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);

    std::promise<bool> connectedfirst;
    std::future<bool> outcome = connectedfirst.get_future();
    sdlonnext(SDLCALL_CONDWAITTIMEOUT,
              [&] { connectedfirst.set_value(host.hasline("successfully connected")); });
    sdlopengate();
    ASSERT_TRUE(settled(outcome)) << "the thread never waited again";
    EXPECT_TRUE(outcome.get()) << "the thread went to sleep with the connect pending";
    EXPECT_TRUE(host.waitline("successfully connected"));
}
