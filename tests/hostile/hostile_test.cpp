/* Whatever the server sends, the game lives: rounds of a hostile scripted
 * server, each from its seed, each in a process of its own, so that a
 * round that crashes the plug-in, trips a sanitizer or hangs is seen,
 * named by its seed, and the rounds behind it still run.  A round must
 * end in time, its process must not take more memory than a bound, and
 * the round itself checks the rest (hostileround.h).
 *
 * By hand:
 *   MELODECK_HOSTILE_ROUNDS=N   rounds (default 400)
 *   MELODECK_HOSTILE_SEED=S     the first round's seed (default 1): the
 *                               seeds are S, S+1, ...; a failing round's
 *                               seed with ROUNDS=1 runs it alone
 *   MELODECK_HOSTILE_CLASSES=a,b  the classes of fault (names of
 *                               hostileplan.cpp), "all", "none" (a sane
 *                               server), or the default, those that hold
 *   MELODECK_HOSTILE_JOBS=J     rounds at a time (default 4)
 *   MELODECK_HOSTILE_VERBOSE=1  every round's story, not only a failing one's */
#include "hostileplan.h"
#include "hostileround.h"
#include "reliability/reliabilitycheck.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

/* A round's process past this is hung: the longest sane round is a
   connect's time-out (5 s), the script's time (1.5 s), deinit and a new
   connect. */
enum { ROUND_LIMIT_MS = 60000 };

/* The rounds of the test command: about 40 s in each variant on a
   15-core machine, four at a time; most of it is waiting (a hostile
   answer holds the thread until its client's time-out, 5 s, or until the
   round ends it). */
enum { ROUNDS = 400 };

/* Peak memory of a round's process, in MB: a few MB of its own and the
   peer's 1 MB lines; a sanitizer's allocator keeps much back (its
   quarantine, its shadow). */
long memorylimitmb()
{
    return testsupport::sanitized() ? 384 : 96;
}

long envnumber(const char *name, long fallback)
{
    const char *v = getenv(name);
    return v && *v ? strtol(v, 0, 10) : fallback;
}

std::vector<int> chosenclasses(std::string &named)
{
    const std::vector<hostile::faultclass> &all = hostile::faultclasses();
    const char *v = getenv("MELODECK_HOSTILE_CLASSES");
    std::string want = v ? v : "";
    std::vector<int> classes;
    if (want.empty() || want == "all") {
        for (size_t k = 0; k < all.size(); k++)
            if (all[k].ready || want == "all") classes.push_back((int)k);
    } else if (want != "none") {
        size_t start = 0;
        while (start <= want.size()) {
            size_t end = want.find(',', start);
            std::string name = want.substr(start, end == std::string::npos ? std::string::npos : end - start);
            int k = hostile::faultclassnamed(name);
            if (k < 0) ADD_FAILURE() << "no class of fault named " << name;
            if (k >= 0) classes.push_back(k);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (int k : classes) named += std::string(named.empty() ? "" : ",") + all[k].name;
    if (named.empty()) named = "none";
    return classes;
}

struct running {
    uint64_t seed;
    int output; /* the round's story, a file already unlinked */
    std::chrono::steady_clock::time_point start;
};

std::string readall(int fd, size_t keep)
{
    std::string text;
    char chunk[65536];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, chunk, sizeof chunk, at)) > 0) {
        text.append(chunk, (size_t)n);
        at += n;
    }
    if (text.size() > keep) text = "...\n" + text.substr(text.size() - keep);
    return text;
}

/* The threads of this process. */
int threads()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') n++;
        closedir(d);
    }
    return n;
}

/* The round's process: its story into output, its verdict as its status. */
[[noreturn]] void child(const hostile::roundplan &plan, int output)
{
    dup2(output, 1);
    dup2(output, 2);
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int before = result->total_part_count();
    /* The round runs on a thread of its own, and the plug-in stays
       loaded: the leak check, run on this thread, scans every thread's
       thread-local storage, and trips now and then (a crash of its own
       tracer) over the plug-in's of a thread that used it. */
    static testsupport::testhost *host;
    std::string fault;
    std::thread round([&] {
        host = new testsupport::testhost;
        fault = hostile::runround(plan, *host);
    });
    round.join();
    if (fault.empty() && result->total_part_count() != before) fault = "a check of the test host failed (above)";
    if (fault.empty() && __lsan_do_recoverable_leak_check) {
        /* The leak check stops every thread of the process: one that is
           still exiting, joined already, makes it fail. */
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::DEADLINE_MS);
        while (threads() > 1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (__lsan_do_recoverable_leak_check()) fault = "memory leaked (above)";
    }
    fprintf(stderr, "round: %s\n", fault.empty() ? "held" : ("FAILED: " + fault).c_str());
    fflush(stdout);
    _exit(fault.empty() ? 0 : 1);
}

struct batch {
    uint64_t first;
    long rounds, jobs;
    std::vector<int> classes;
    std::string named; /* the classes' names, for the line that runs a round alone */
    bool verbose;
};

/* The rounds of b, jobs at a time; each failing one a test failure with
   its seed, how it ended and its story. */
void runrounds(const batch &b)
{
    printf("hostile: %ld rounds from seed %llu, %ld at a time, classes %s\n", b.rounds, (unsigned long long)b.first,
           b.jobs, b.named.c_str());
    fflush(stdout);

    auto begun = std::chrono::steady_clock::now();
    std::map<pid_t, running> live;
    long started = 0, failed = 0, maxrsskb = 0;
    while (started < b.rounds || !live.empty()) {
        while (started < b.rounds && (long)live.size() < b.jobs) {
            uint64_t seed = b.first + (uint64_t)started++;
            hostile::roundplan plan = hostile::makeplan(seed, b.classes);
            char path[] = "/tmp/melodeck-hostile-XXXXXX";
            int output = mkstemp(path);
            ASSERT_GE(output, 0);
            unlink(path);
            fflush(stdout);
            fflush(stderr);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) child(plan, output);
            live[pid] = running{seed, output, std::chrono::steady_clock::now()};
        }
        int status;
        rusage usage;
        pid_t pid = wait4(-1, &status, WNOHANG, &usage);
        if (pid <= 0) {
            for (auto &r : live)
                if (std::chrono::steady_clock::now() - r.second.start > std::chrono::milliseconds(ROUND_LIMIT_MS))
                    kill(r.first, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        auto found = live.find(pid);
        if (found == live.end()) continue;
        running r = found->second;
        live.erase(found);
        long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              r.start)
                      .count();
        maxrsskb = std::max(maxrsskb, (long)usage.ru_maxrss);
        std::string verdict;
        if (WIFSIGNALED(status))
            verdict = WTERMSIG(status) == SIGKILL && ms >= ROUND_LIMIT_MS
                          ? "hung: killed after " + std::to_string(ms) + " ms"
                          : std::string("died of signal ") + strsignal(WTERMSIG(status));
        else if (WEXITSTATUS(status) == 1)
            verdict = "a check failed";
        else if (WEXITSTATUS(status) != 0)
            verdict = "exited " + std::to_string(WEXITSTATUS(status)) + " (a sanitizer's report?)";
        else if (usage.ru_maxrss / 1024 > memorylimitmb())
            verdict = "took " + std::to_string(usage.ru_maxrss / 1024) + " MB, past " +
                      std::to_string(memorylimitmb()) + " MB";
        if (!verdict.empty()) {
            failed++;
            ADD_FAILURE() << "hostile round of seed " << r.seed << " " << verdict << " (MELODECK_HOSTILE_SEED="
                          << r.seed << " MELODECK_HOSTILE_ROUNDS=1 MELODECK_HOSTILE_CLASSES=" << b.named
                          << " to run it alone)\n"
                          << readall(r.output, 24000);
        } else if (b.verbose) {
            printf("%s", readall(r.output, 24000).c_str());
        }
        close(r.output);
    }
    long total = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              begun)
                     .count();
    printf("hostile: %ld rounds in %ld ms, %ld failed; the largest process took %ld MB\n", b.rounds, total, failed,
           maxrsskb / 1024);
}

std::vector<int> classesnamed(const std::vector<std::string> &names)
{
    std::vector<int> classes;
    for (const std::string &n : names) classes.push_back(hostile::faultclassnamed(n));
    std::sort(classes.begin(), classes.end());
    return classes;
}

}

TEST(hostileserver, mutatedanswersneithercrashnorhangnorgrow)
{
    batch b;
    b.rounds = envnumber("MELODECK_HOSTILE_ROUNDS", ROUNDS);
    b.first = (uint64_t)envnumber("MELODECK_HOSTILE_SEED", 1);
    b.jobs = envnumber("MELODECK_HOSTILE_JOBS", 4);
    b.verbose = envnumber("MELODECK_HOSTILE_VERBOSE", 0) != 0;
    b.classes = chosenclasses(b.named);
    runrounds(b);
}

/* A disconnect typed while the server sends an answer without end (the
   first refresh's current song, here) and 32 commands wait behind it:
   taken all the same, and done within the second. */
TEST(hostileserver, adisconnectbehindthirtytwopendingcommands)
{
    batch b;
    b.first = 7;
    b.rounds = 1;
    b.jobs = 1;
    b.verbose = true;
    b.named = "endless,disconnect,disconnectwhenfull";
    b.classes = classesnamed({"endless", "disconnect", "disconnectwhenfull"});
    runrounds(b);
}
