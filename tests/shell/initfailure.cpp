/* init when the system cannot give it its wake-up (no file descriptor
   left), or SDL a mutex or the thread: one message, nothing left behind,
   and a later init that works. */
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace testsupport;

namespace {

struct initfault {
    const char *name;
    sdlcall call; /* SDLCALL_COUNT: no descriptor left for the wake-up */
    int nth;
    const char *message;
    int mutexes, threads; /* create calls init makes before it gives up */
};

const initfault faults[] = {
    {"wakeup", SDLCALL_COUNT, 0, "melodeck: couldn't create condition", 0, 0},
    {"firstmutex", SDLCALL_CREATEMUTEX, 1, "melodeck: couldn't create mutex", 1, 0},
    {"secondmutex", SDLCALL_CREATEMUTEX, 2, "melodeck: couldn't create mutex", 2, 0},
    {"lastmutex", SDLCALL_CREATEMUTEX, 3, "melodeck: couldn't create mutex", 3, 0},
    {"thread", SDLCALL_CREATETHREAD, 1, "melodeck: couldn't create thread", 3, 1},
};

/* Every descriptor the process may have is taken while it lives. */
class nodescriptors {
public:
    nodescriptors()
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit few = saved;
        few.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &few);
        for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
    }
    ~nodescriptors()
    {
        for (int fd : taken) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved);
    }

private:
    rlimit saved;
    std::vector<int> taken;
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
    if (f.call != SDLCALL_COUNT) sdlfailnth(f.call, f.nth);
    {
        std::unique_ptr<nodescriptors> none(f.call == SDLCALL_COUNT ? new nodescriptors : nullptr);
        EXPECT_EQ(host.init(), nullptr);
    }
    std::vector<consoleline> lines = host.lines();
    ASSERT_EQ(lines.size(), 1u) << host.transcript();
    EXPECT_EQ(lines[0].text, f.message);
    EXPECT_EQ(lines[0].type, melodeck::MSG_ERROR);
    EXPECT_FALSE(lines[0].safe) << "init reports through conprint";

    EXPECT_EQ(sdlcalls(SDLCALL_CREATECOND), 0);
    EXPECT_EQ(sdlcalls(SDLCALL_CREATEMUTEX), f.mutexes);
    EXPECT_EQ(sdlcalls(SDLCALL_CREATETHREAD), f.threads);
    /* Every mutex that was made is destroyed, once. */
    EXPECT_EQ(sdlliveobjects(), 0);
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
