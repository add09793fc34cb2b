/* The pending commands as the game feels them: the limit of 32, the order
   of execution, and how soon the processing thread takes a command up. */
#include "connectedplugin.h"
#include "support/refusingport.h"

#include <dirent.h>
#include <fstream>
#include <string.h>
#include <unistd.h>

using namespace testsupport;

typedef pluginwithpeer commandqueue;

namespace {

std::string quoted(int n)
{
    return "\"" + std::to_string(n) + "\"";
}

/* The lines the peer received from index start up to the thread's next
   wait in idle mode, once it waits there; false when it never does. */
bool untilnextwait(const scriptedpeer &peer, size_t start, std::vector<std::string> &lines)
{
    auto idleafter = [&](const peerlog &log) {
        for (size_t i = start; i < log.lines.size(); i++)
            if (log.lines[i].rfind("idle", 0) == 0) return i;
        return log.lines.size();
    };
    if (!peer.waitfor([&](const peerlog &log) { return idleafter(log) < log.lines.size(); })) return false;
    peerlog log = peer.log();
    lines.assign(log.lines.begin() + start, log.lines.begin() + idleafter(log));
    return true;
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
   the thread waits again: connected, its wait begins with "idle". */
TEST_F(commandqueue, commandqueuedwhilebusyrunsbeforethenextwait)
{
    int pause = busywith("pause");
    ASSERT_EQ(host.setparam("next"), 1);
    std::vector<std::string> all = peer.received();
    size_t start = all.size() - 1;
    ASSERT_EQ(all[start], "pause");
    peer.release(pause);

    std::vector<std::string> before;
    ASSERT_TRUE(untilnextwait(peer, start, before)) << "the thread never waited again";
    EXPECT_NE(std::find(before.begin(), before.end(), "next"), before.end())
        << "the thread went to wait with next pending";
}

/* A stop drops what was queued before it but the connection requests,
   whatever the code: the later codes (the insert is 32, the search-play
   33) are dropped as the player's are, not taken for a connect or a
   disconnect. */
TEST_F(commandqueue, astopdropsthelatercodestoo)
{
    int stop = busywith("stop");
    ASSERT_EQ(host.setparam("queue", "insert extra"), 1);
    ASSERT_EQ(host.setparam("queue", "searchplay extra"), 1);
    ASSERT_EQ(host.setparam("queue", "show"), 1);
    std::vector<std::string> all = peer.received();
    size_t start = all.size() - 1;
    ASSERT_EQ(all[start], "stop");
    peer.release(stop);

    std::vector<std::string> before;
    ASSERT_TRUE(untilnextwait(peer, start, before)) << "the thread never waited again";
    for (const std::string &line : before) {
        EXPECT_NE(line.rfind("add", 0), 0u) << line;
        EXPECT_NE(line.rfind("search", 0), 0u) << line;
        EXPECT_NE(line.rfind("play", 0), 0u) << line;
    }
    EXPECT_EQ(host.getparam("connect"), "1");
}

namespace {

/* The count of the process's one eventfd, the plug-in's wake-up; -1 when
   there is none. */
long long wakeupcount()
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    long long count = -1;
    while (dirent *entry = readdir(fds)) {
        char link[300], target[64];
        snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (strcmp(target, "anon_inode:[eventfd]") != 0) continue;
        std::ifstream info(std::string("/proc/self/fdinfo/") + entry->d_name);
        std::string key;
        while (info >> key)
            if (key == "eventfd-count:" && info >> std::hex >> count) break;
    }
    closedir(fds);
    return count;
}

}

/* The thread has found the list empty and is about to wait when a command
   comes: nobody waits for its wake-up yet, and still the wake-up is kept,
   so the wait that follows ends at once.  A retry pending (every hour)
   makes the thread read the reconnect setting under connlock between its
   look at the list and its wait, which is where the test stops it. */
TEST(commandqueuewakeup, commandqueuedjustbeforethewaitisnotsleptover)
{
    refusingport closed;
    scriptedpeer peer;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    /* init makes cmdlock, connlock and queuelock in this order. */
    SDL_mutex *connlock = sdlcreatedmutex(2);
    ASSERT_NE(connlock, nullptr);
    ASSERT_EQ(host.setparam("reconnect", "3600"), 1);
    ASSERT_EQ(host.setparam("connect", "127.0.0.1 " + std::to_string(closed.port())), 1);
    ASSERT_TRUE(host.waitline("failed ("));

    /* A failure below must not leave the thread at the gate for deinit. */
    struct opengate {
        ~opengate() { sdlopengate(); }
    } atend;
    /* The failed connect's own path takes connlock once more (the reset
       and the retry's schedule, in one step; the takes inside it pass the
       gate); past it, every take is the idle pass's look at the setting. */
    for (int pass = 0; pass < 3; pass++) {
        sdlgate(connlock);
        ASSERT_TRUE(sdlwaitgate()) << "the idle thread never went to wait again";
        sdlopengate();
    }
    sdlgate(connlock);
    ASSERT_TRUE(sdlwaitgate()) << "the idle thread never went to wait again";
    ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1);
    EXPECT_EQ(wakeupcount(), 1) << "the wake-up nobody waited for is lost";
    sdlopengate();
    EXPECT_TRUE(host.waitline("successfully connected"));
    EXPECT_EQ(host.setparam("reconnect", "0"), 1);
}
