/* Many connections and many plug-in lifetimes in one process: nothing may
   pile up from one cycle to the next. */
#include "reliabilitycheck.h"
#include "support/mpdserver.h"
#include "support/sdlshim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>

using namespace testsupport;

namespace {

int cyclecount(const char *variable, int fallback)
{
    const char *n = getenv(variable);
    return n ? atoi(n) : fallback;
}

/* The heap in use over the first and the last tenth of the cycles: their
   highest points must match, give or take allocator slack. */
struct heapwatch {
    int cycles;
    size_t firstpeak = 0, lastpeak = 0;

    void note(int cycle) {
        size_t now = heapinuse();
        int window = cycles / 10;
        if (cycle < window) firstpeak = std::max(firstpeak, now);
        if (cycle >= cycles - window) lastpeak = std::max(lastpeak, now);
    }
    void check() const {
        if (sanitized() || cycles < 20) return;
        EXPECT_LE(lastpeak, firstpeak + 16 * 1024)
            << "heap grew from " << firstpeak << " to " << lastpeak << " bytes";
    }
};

}

TEST(soak, connectanddisconnectathousandtimes)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    heapwatch heap{cyclecount("MELODECK_SOAK_CONNECTS", 1000)};
    for (int i = 0; i < heap.cycles; i++) {
        host.clearlines();
        ASSERT_EQ(host.setparam("connect", server.connectvalue().c_str()), 1);
        ASSERT_TRUE(host.waitline("melodeck: successfully connected to mpd")) << i << host.transcript();
        ASSERT_EQ(host.setparam("disconnect", ""), 1);
        ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd")) << i << host.transcript();
        host.clearlines();
        heap.note(i);
    }
    heap.check();
    EXPECT_EQ(host.getparam("disconnect"), "1");
}

/* Each lifetime connects, queues a burst of commands and ends at once, so
   that deinit finds commands pending and a command running. */
TEST(soak, ahundredlifetimeswithcommandspending)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("cpfmt", "%A: %T"), 1);
    ASSERT_EQ(host.setparam("verbose", "3"), 1);
    ASSERT_EQ(host.deinit(), 0);

    heapwatch heap{cyclecount("MELODECK_SOAK_LIFETIMES", 100)};
    static const char *const burst[][2] = {{"play", "1"}, {"vol", "20"}, {"next", ""}, {"xfade", "4"},
                                           {"random", "1"}, {"vol", "60"}, {"prev", ""}, {"pause", ""}};
    for (int i = 0; i < heap.cycles; i++) {
        host.clearlines();
        /* The test host's SDL shims note every mutex made until they are
           reset: reset them, so that their notes stay out of the figure. */
        testsupport::sdlreset();
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(host.connect(server.connectvalue()));
        for (int k = 0; k < 3; k++)
            for (const auto &c : burst) host.setparam(c[0], c[1]);
        ASSERT_EQ(host.deinit(), 0);
        /* Settings outlive every lifetime. */
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.getparam("cpfmt"), "%A: %T");
        ASSERT_EQ(host.getparam("verbose"), "1");
        ASSERT_EQ(host.getparam("disconnect"), "1");
        ASSERT_EQ(host.deinit(), 0);
        for (const consoleline &line : host.lines()) ASSERT_EQ(linefault(line), "") << line.text;
        host.clearlines();
        heap.note(i);
    }
    heap.check();
}
