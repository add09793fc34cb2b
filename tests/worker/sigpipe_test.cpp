/* The processing thread blocks SIGPIPE for itself, whoever starts it (SDL
   1.2 happens to block it in its threads too; a game's SDL need not), and
   leaves the game's own signal handling alone. */
#include "workerhost.h"

#include "shell/locks.h"
#include "shell/state.h"
#include "worker/commandqueue.h"
#include "worker/processthread.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

using namespace workertest;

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
    using namespace melodeck;
    ASSERT_TRUE(createwakeup());
    cmdlock = SDL_CreateMutex();
    connlock = SDL_CreateMutex();
    queuelock = SDL_CreateMutex();
    processcommands = true;

    /* a plain thread, not SDL's, so that only the plug-in's own mask
       counts */
    std::atomic<long> tid(0);
    std::thread worker([&] {
        tid = syscall(SYS_gettid);
        mpdprocess(nullptr);
    });
    EXPECT_TRUE(waituntil([&] { return tid != 0 && pipeblocked(tid); }));
    EXPECT_FALSE(pipeblocked(syscall(SYS_gettid)));
    struct sigaction now;
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);

    takelock(cmdlock);
    processcommands = false;
    droplock(cmdlock);
    signalprocessthread();
    worker.join();
    SDL_DestroyMutex(queuelock);
    SDL_DestroyMutex(connlock);
    SDL_DestroyMutex(cmdlock);
    destroywakeup();
    queuelock = connlock = cmdlock = nullptr;
}
