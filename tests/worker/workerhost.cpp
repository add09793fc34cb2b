/*
 * Runs the plug-in inside the test process and records what it prints and answers. The callbacks
 * handed to init() write into one list of lines and one result string, and the pluginrun methods
 * copy out of these under the same mutex, since the processing thread prints while the test reads.
 * Waiting is done by polling those copies or the plug-in's own state. The record is shared by the
 * whole process, so only one pluginrun should exist at a time.
 */
#include "workerhost.h"

#include "hostapi.h"
#include "shell/locks.h"
#include "shell/state.h"
#include "support/mpdserver.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <time.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace workertest {

namespace {

enum { WAIT_MS = 15000 };

// Guards printed and result. It may be taken while the plug-in's locks are held, so no code here
// calls into the plug-in or takes connlock while holding it; the reverse order could deadlock.
std::mutex guard;
std::vector<hostline> printed;
std::string result;

void capture(bool safe, int type, const char *format, va_list args)
{
    char text[2048];
    // Formatted before the mutex is taken, to hold it briefly. Text beyond 2047 bytes is cut, so
    // an exact comparison with a longer line cannot match.
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> hold(guard);
    printed.push_back({safe, type, text});
}

void conprint(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    capture(false, type, format, args);
    va_end(args);
}

/* Called on the processing thread with the plug-in's locks held: it only
   takes the capture's own mutex, never waits for the test's thread. */
void conprintsafe(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    capture(true, type, format, args);
    va_end(args);
}

void setresult(const char *text)
{
    std::lock_guard<std::mutex> hold(guard);
    result = text;
}

// Static, so the address given to init() stays valid for as long as the plug-in may use it. The
// values are positional and follow the member order of pluginhost.
melodeck::pluginhost host = {nullptr, conprint, conprintsafe, {}, setresult};

}

bool waituntil(const std::function<bool()> &cond)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!cond()) {
        // The condition is tested before the clock, so it is tried at least once. The steady clock
        // keeps the bound unaffected by changes of the system time.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string line(const std::string &text)
{
    return "melodeck: " + text;
}

bool refreshed()
{
    melodeck::takelock(melodeck::connlock);
    // All three are needed: a stored status alone can precede the queue, and a version alone does
    // not say that loading has finished.
    bool done = melodeck::connection.status && melodeck::connection.queueversion != 0 &&
                !melodeck::connection.queuebusy;
    melodeck::droplock(melodeck::connlock);
    return done;
}

bool connectto(pluginrun &p, const testsupport::mpdserver &server)
{
    // Earlier successes on the same port stay in the record. With one already there, the wait
    // below is for a second, so an old line cannot pass for the new connection.
    int before = p.count(line("successfully connected to mpd 127.0.0.1:" + std::to_string(server.port())));
    EXPECT_EQ(p.set("connect", server.connectvalue()), 1);
    bool ok = p.waitline(line("successfully connected to mpd 127.0.0.1:" + std::to_string(server.port())),
                         before + 1);
    EXPECT_TRUE(ok) << "no connection to port " << server.port();
    if (!ok) return false;
    ok = waituntil(refreshed);
    EXPECT_TRUE(ok) << "no first refresh";
    return ok;
}

holdconnlock::holdconnlock()
{
    // Inside the scope, do not wait for work that needs the processing thread to get past this
    // lock: it cannot finish before the destructor runs.
    melodeck::takelock(melodeck::connlock);
}

holdconnlock::~holdconnlock()
{
    melodeck::droplock(melodeck::connlock);
}

pluginrun::pluginrun()
{
    {
        // The inner scope releases the mutex before init(), which may print and so take it again
        // through capture.
        std::lock_guard<std::mutex> hold(guard);
        printed.clear();
        result.clear();
    }
    desc = init(&host);
    if (!desc) {
        ADD_FAILURE() << "init failed";
        return;
    }
    set("verbose", "0");
    set("cpfmt", "");
    // Drops what init() and the two settings printed, so that a test's counts and indexes start
    // from nothing.
    std::lock_guard<std::mutex> hold(guard);
    printed.clear();
}

pluginrun::~pluginrun()
{
    // Stopping comes first, so that the dump of a failed test includes the lines printed during
    // deinit().
    stop();
    if (::testing::Test::HasFailure()) {
        fprintf(stderr, "--- plug-in console ---\n");
        for (const hostline &l : lines())
            fprintf(stderr, "%s %d %s\n", l.safe ? "safe" : "host", l.type, l.text.c_str());
        fprintf(stderr, "--- end of plug-in console ---\n");
    }
}

void pluginrun::stop()
{
    if (!desc) return;
    desc->deinit();
    // The null pointer makes a second call do nothing, which lets the destructor follow an
    // explicit stop(). set() and get() need a running plug-in and must not come after it.
    desc = nullptr;
}

int pluginrun::set(const char *name, const std::string &value)
{
    return desc->setparam(name, value.c_str());
}

std::string pluginrun::get(const char *name, const std::string &arg)
{
    {
        std::lock_guard<std::mutex> hold(guard);
        // Cleared first, so a parameter that answers nothing yields an empty string and not the
        // previous answer. The mutex is free during getparam because setresult takes it.
        result.clear();
    }
    desc->getparam(name, arg.c_str());
    std::lock_guard<std::mutex> hold(guard);
    return result;
}

std::vector<hostline> pluginrun::lines() const
{
    std::lock_guard<std::mutex> hold(guard);
    return printed;
}

size_t pluginrun::linecount() const
{
    std::lock_guard<std::mutex> hold(guard);
    return printed.size();
}

int pluginrun::count(const std::string &text) const
{
    std::lock_guard<std::mutex> hold(guard);
    int n = 0;
    for (const hostline &l : printed)
        if (l.text == text) n++;
    return n;
}

bool pluginrun::waitline(const std::string &text, int n) const
{
    // More than n lines satisfy this too; a test that wants exactly n must also check count().
    return waituntil([&] { return count(text) >= n; });
}

std::vector<std::string> pluginrun::textsfrom(size_t from) const
{
    std::lock_guard<std::mutex> hold(guard);
    std::vector<std::string> out;
    // An index at or past the end gives an empty list.
    for (size_t i = from; i < printed.size(); i++) out.push_back(printed[i].text);
    return out;
}

}
