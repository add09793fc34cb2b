/* The server fixture itself: what the tests against a real server rely on. */
#include "support/mpdserver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;

TEST(mpdserver, startswiththequeueinfileorder)
{
    mpdserver server;
    EXPECT_EQ(server.mpc({"-f", "%file%", "playlist"}),
              "01-first.flac\n02-second.flac\n03-third.flac\n04-fourth.flac\n05-fifth.flac\n");
    EXPECT_EQ(server.mpcline({"volume"}), "volume:100%");
}

TEST(mpdserver, passwordvariantrefusesclientswithoutit)
{
    mpdserveroptions o;
    o.password = true;
    mpdserver server(o);
    EXPECT_EQ(server.mpcline({"-f", "%position%", "playlist"}), "1");
    std::string out = testsupport::runprogram(
        {"mpc", "-h", "127.0.0.1", "-p", std::to_string(server.port()), "playlist"}).out;
    EXPECT_NE(out.find("permission"), std::string::npos) << out;
}

TEST(mpdserver, withoutmixerhasnovolume)
{
    mpdserveroptions o;
    o.mixer = testsupport::MIXER_NONE;
    mpdserver server(o);
    EXPECT_EQ(server.mpcline({"volume"}), "volume: n/a");
}

TEST(mpdserver, restartsonthesameportafterkill)
{
    mpdserver server;
    int port = server.port();
    server.kill9();
    int status = 0;
    server.mpc({"status"}, &status);
    EXPECT_NE(status, 0);
    server.restart();
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(server.mpcline({"-f", "%file%", "playlist"}), "01-first.flac");
}

/* Servers started side by side each get a port of their own and are the
   one that answers there: each is asked for the queue it was given while
   all of them run.  Each lives on its starting thread, which it must not
   outlive (the parent-death signal). */
TEST(mpdserver, serversstartedtogetheranswereachforitself)
{
    enum { SERVERS = 8 };
    std::mutex lock;
    std::condition_variable change;
    int started = 0;
    bool done = false;
    std::vector<std::string> expected(SERVERS), answered(SERVERS);
    std::vector<int> ports(SERVERS);
    std::vector<std::thread> starters;
    for (int i = 0; i < SERVERS; i++) {
        mpdserveroptions o;
        o.queue = {mpdserveroptions::testsongs()[i % 5]};
        for (int k = 0; k <= i / 5; k++) o.queue.push_back("01-first.flac");
        for (const std::string &song : o.queue) expected[i] += song + "\n";
        starters.emplace_back([&, i, o] {
            mpdserver server(o);
            std::unique_lock<std::mutex> hold(lock);
            ports[i] = server.port();
            started++;
            change.notify_all();
            change.wait(hold, [&] { return started == SERVERS; });
            hold.unlock();
            std::string playlist = server.mpc({"-f", "%file%", "playlist"});
            hold.lock();
            answered[i] = playlist;
            change.notify_all();
            change.wait(hold, [&] { return done; });
        });
    }
    {
        std::unique_lock<std::mutex> hold(lock);
        change.wait(hold, [&] {
            for (const std::string &a : answered)
                if (a.empty()) return false;
            return true;
        });
        done = true;
        change.notify_all();
    }
    for (std::thread &t : starters) t.join();
    EXPECT_EQ(answered, expected);
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), (size_t)SERVERS);
}
