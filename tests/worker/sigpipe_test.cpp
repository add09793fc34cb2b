/* The processing thread blocks SIGPIPE for itself, whoever starts it (SDL
   1.2 happens to block it in its threads too; a game's SDL need not), and
   leaves the game's own signal handling alone. */
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

using namespace testsupport;

namespace {

/* Whether the thread tid has SIGPIPE in its blocked set. */
bool pipeblocked(long tid)
{
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string l;
    while (std::getline(f, l))
        if (l.rfind("SigBlk:", 0) == 0) return (std::stoull(l.substr(7), nullptr, 16) >> (SIGPIPE - 1)) & 1;
    return false;
}

}

TEST(sigpipe, blockedintheprocessingthreadalone)
{
    testhost host;
    /* a plain thread, not SDL's, so that only the plug-in's own mask
       counts */
    sdlplainthreads();
    ASSERT_NE(host.init(), nullptr);
    EXPECT_TRUE(waituntil([] { return sdlthreadid() != 0 && pipeblocked(sdlthreadid()); }));
    EXPECT_FALSE(pipeblocked(syscall(SYS_gettid)));
    struct sigaction now;
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    EXPECT_EQ(host.deinit(), 0);
    EXPECT_EQ(sdlcalls(SDLCALL_WAITTHREAD), 1);
}
