/* init when SDL cannot give it a condition, a mutex or the thread: one
   message, nothing left behind, and a later init that works. */
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct initfault {
    const char *name;
    sdlcall call;
    int nth;
    const char *message;
    int conds, mutexes, threads; /* create calls init makes before it gives up */
};

const initfault faults[] = {
    {"condition", SDLCALL_CREATECOND, 1, "melodeck: couldn't create condition", 1, 0, 0},
    {"firstmutex", SDLCALL_CREATEMUTEX, 1, "melodeck: couldn't create mutex", 1, 1, 0},
    {"thirdmutex", SDLCALL_CREATEMUTEX, 3, "melodeck: couldn't create mutex", 1, 3, 0},
    {"lastmutex", SDLCALL_CREATEMUTEX, 4, "melodeck: couldn't create mutex", 1, 4, 0},
    {"thread", SDLCALL_CREATETHREAD, 1, "melodeck: couldn't create thread", 1, 4, 1},
};

void PrintTo(const initfault &f, std::ostream *os)
{
    *os << f.name;
}

class initfailure : public ::testing::TestWithParam<initfault> {};

}

TEST_P(initfailure, saysoncedestroyswhatitmadeandalaterinitworks)
{
    const initfault &f = GetParam();
    testhost host;
    sdlfailnth(f.call, f.nth);

    EXPECT_EQ(host.init(), nullptr);
    std::vector<consoleline> lines = host.lines();
    ASSERT_EQ(lines.size(), 1u) << host.transcript();
    EXPECT_EQ(lines[0].text, f.message);
    EXPECT_EQ(lines[0].type, melodeck::MSG_ERROR);
    EXPECT_FALSE(lines[0].safe) << "init reports through conprint";

    EXPECT_EQ(sdlcalls(SDLCALL_CREATECOND), f.conds);
    EXPECT_EQ(sdlcalls(SDLCALL_CREATEMUTEX), f.mutexes);
    EXPECT_EQ(sdlcalls(SDLCALL_CREATETHREAD), f.threads);
    /* Every condition and mutex that was made is destroyed, once. */
    EXPECT_EQ(sdlliveobjects(), 0);
    EXPECT_EQ(sdlcalls(SDLCALL_DESTROYCOND), f.conds - (f.call == SDLCALL_CREATECOND));
    EXPECT_EQ(sdlcalls(SDLCALL_DESTROYMUTEX), f.mutexes - (f.call == SDLCALL_CREATEMUTEX));

    sdlreset();
    host.clearlines();
    ASSERT_NE(host.init(), nullptr) << host.transcript();
    EXPECT_EQ(host.getparam("disconnect"), "1");
    EXPECT_EQ(host.deinit(), 0);
    EXPECT_EQ(sdlliveobjects(), 0);
    EXPECT_EQ(host.linecount(), 0u) << host.transcript();
}

INSTANTIATE_TEST_SUITE_P(sdl, initfailure, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<initfault> &info) { return info.param.name; });
