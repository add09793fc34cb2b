/*
 * Loads the plug-in, calls its init with a callback record and drives it through the descriptor
 * that comes back, while recording what it prints and returns. Printed lines pass from the two
 * print callbacks to capture, which formats them, marks those printed inside a callscope and wakes
 * anyone in waitline. The callbacks take no context argument, so the record is global, guarded by
 * capturelock and emptied by each new testhost. The order is load, init, calls, deinit, unload,
 * and the destructor does whatever of the end is left.
 */
#include "testhost.h"
#include "callbackrecord.h"
#include "vformat.h"

#include "sdlshim.h"

#include <gtest/gtest.h>

#include <SDL/SDL_mutex.h>

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>

namespace testsupport {

namespace {

/* The host's own lock: held only to append or to read, never while the
   test thread calls into the plug-in. */
std::mutex capturelock;
std::condition_variable captured;
std::vector<consoleline> capturedlines;
// Kept apart from capturedlines, so clearlines does not take away the last call's reply.
std::vector<consoleline> ofthecall;
int resultcount;
std::string lastresult;
testhost *current;

/* Set on the test's thread while it is inside a call through the
   descriptor: a line printed there is that call's own. */
thread_local bool incall;

struct callscope {
    callscope()
    {
        // Cleared on entry rather than on exit, so the lines can be read after the call. The lock
        // ends with the constructor: held any longer, the first line the plug-in prints would
        // deadlock.
        std::lock_guard<std::mutex> hold(capturelock);
        ofthecall.clear();
        incall = true;
    }
    ~callscope() { incall = false; }
};

void capture(int type, bool safe, const char *format, va_list args)
{
    // Formatted before the lock is taken, which keeps the lock to the appends. incall is
    // thread-local, so it is false for a line from another thread even while the test is inside a
    // call.
    consoleline line{type, safe, incall, vformat(format, args)};
    std::lock_guard<std::mutex> hold(capturelock);
    // This copy must come before the move below, which empties line.
    if (line.fromcall) ofthecall.push_back(line);
    capturedlines.push_back(std::move(line));
    captured.notify_all();
}

void conprint(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    capture(type, false, format, args);
    va_end(args);
}

void conprintsafe(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    capture(type, true, format, args);
    va_end(args);
}

void setresult(const char *text)
{
    std::lock_guard<std::mutex> hold(capturelock);
    // The count shows that a result arrived even when its text equals the last one; getparam
    // depends on that.
    resultcount++;
    lastresult = text ? text : "(null)";
}

// init hands out this object's address, so it has static lifetime and outlasts every load of the
// plug-in.
melodeck::pluginhost record = callbackrecord(conprint, conprintsafe, setresult);

bool contains(const consoleline &line, const std::string &text)
{
    return line.text.find(text) != std::string::npos;
}

// The caller must hold capturelock. A from beyond the end, as after clearlines, finds nothing.
bool found(const std::string &text, size_t from)
{
    for (size_t i = from; i < capturedlines.size(); i++)
        if (contains(capturedlines[i], text)) return true;
    return false;
}

}

std::string plugintext(const std::string &text)
{
    return "melodeck: " + text;
}

bool waituntil(const std::function<bool()> &cond)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DEADLINE_MS);
    while (!cond()) {
        // Looked at only after cond has failed, so cond runs at least once. The steady clock keeps
        // a change of system time from stretching or cutting the wait.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string descriptorfault(const melodeck::plugin *d)
{
    if (!d) return "no descriptor";
    std::string fault;
    auto expect = [&fault](bool ok, const char *what) {
        // Gathers every mismatch instead of stopping at the first: two of them read "field 2 is
        // not 17; field 6 is not 974".
        if (!ok) fault += std::string(fault.empty() ? "" : "; ") + what;
    };
    expect(d->reserved0 == 0, "field 1 is not 0");
    expect(d->apiversion == 17, "field 2 is not 17");
    expect(d->kind == 2, "field 3 is not 2");
    expect(strcmp(d->name, "melodeck") == 0, "name is not melodeck");
    expect(d->name[melodeck::PLUGIN_NAME_SIZE - 1] == '\0', "name is not terminated");
    expect(d->hostversion == 0x20600, "field 5 is not 0x20600");
    expect(d->build == 974, "field 6 is not 974");
    expect(d->reserved1 == 0 && d->reserved2 == 0 && d->reserved3 == 0, "a reserved field is set");
    expect(d->init && d->deinit && d->canunload && d->setparam && d->getparam && d->getparams,
           "a function is missing");
    return fault;
}

bool testhost::needrunning() const
{
    // ADD_FAILURE records the failure and carries on, so callers must return on false themselves
    // or they would use a null descriptor.
    if (!descriptor) ADD_FAILURE() << "the plug-in is not running";
    return descriptor != nullptr;
}

testhost::testhost(const std::string &p) : path(p)
{
    if (current) ADD_FAILURE() << "two testhosts at once";
    current = this;
    {
        std::lock_guard<std::mutex> hold(capturelock);
        capturedlines.clear();
        resultcount = 0;
        lastresult.clear();
    }
    // Before load, so that counts and created mutexes start from zero for this plug-in.
    sdlreset();
    load();
}

testhost::~testhost()
{
    // deinit has to come first: unload refuses while the plug-in is running, and dlclose could
    // unmap code that its thread is still executing.
    if (running()) deinit();
    if (loaded()) unload();
    if (::testing::Test::HasFailure())
        fprintf(stderr, "--- plug-in console ---\n%s--- end of plug-in console ---\n", transcript().c_str());
    current = nullptr;
}

bool testhost::load()
{
    // A second load takes no further reference, so the single dlclose in unload balances it.
    if (handle) return true;
    // RTLD_NOW resolves every function at once, so a missing symbol fails here and not in the
    // middle of a test.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
        return false;
    }
    initfunc = reinterpret_cast<melodeck::plugininitfunc>(dlsym(handle, "init"));
    if (!initfunc) {
        ADD_FAILURE() << "no init in " << path;
        return false;
    }
    return true;
}

void testhost::unload()
{
    if (running()) {
        ADD_FAILURE() << "unload while running: deinit first";
        return;
    }
    if (handle) dlclose(handle);
    handle = nullptr;
    initfunc = nullptr;
}

melodeck::plugin *testhost::init()
{
    if (!initfunc) {
        ADD_FAILURE() << "init without a loaded object";
        return nullptr;
    }
    // Read before init so that its mutexes can be told from those of earlier runs. With two made
    // per init, the first run takes mutex 0 + 2 and the second, after a deinit, mutex 2 + 2.
    int before = sdlmutexcount();
    {
        callscope call;
        descriptor = initfunc(&record);
    }
    connlockmutex = descriptor ? sdlcreatedmutex(before + 2) : nullptr;
    if (descriptor) {
        std::string fault = descriptorfault(descriptor);
        if (!fault.empty()) ADD_FAILURE() << "descriptor: " << fault;
    }
    return descriptor;
}

int testhost::deinit()
{
    if (!needrunning()) return 0;
    int r;
    {
        callscope call;
        r = descriptor->deinit();
    }
    // Cleared whatever deinit returned, so running() is false and later calls are refused.
    descriptor = nullptr;
    connlockmutex = nullptr;
    return r;
}

int testhost::setparam(const char *name, const char *value)
{
    if (!needrunning()) return 0;
    callscope call;
    return descriptor->setparam(name, value);
}

std::string testhost::getparam(const char *name, const char *arg)
{
    if (!needrunning()) return std::string();
    // Comparing counts tells a fresh result from an old one: with 3 before and 3 after, the answer
    // is empty although result() still holds the earlier text.
    int before = results();
    {
        callscope call;
        descriptor->getparam(name, arg);
    }
    return results() == before ? std::string() : result();
}

const char *testhost::getparams()
{
    if (!needrunning()) return nullptr;
    callscope call;
    // The pointer is passed on as the plug-in returned it, without a copy.
    return descriptor->getparams();
}

int testhost::canunload()
{
    if (!needrunning()) return 0;
    callscope call;
    return descriptor->canunload();
}

std::vector<consoleline> testhost::calllines() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return ofthecall;
}

bool testhost::connect(const std::string &value)
{
    // Taken before the command, so the message of an earlier connect is not mistaken for this one
    // and a quick reply is not missed.
    size_t from = linecount();
    // 1 only means that the command was accepted; success shows later as a printed line.
    if (setparam("connect", value) != 1) {
        ADD_FAILURE() << "connect " << value << " refused\n" << transcript();
        return false;
    }
    if (!waitline(plugintext("successfully connected to mpd"), from)) {
        ADD_FAILURE() << "no connection with " << value << "\n" << transcript();
        return false;
    }
    return true;
}

bool testhost::waitrefreshed(int volume, int length)
{
    // Each poll makes up to three calls through the descriptor, so afterwards calllines() and
    // result() belong to the polling and not to the test's earlier call.
    bool ok = waituntil([&] {
        return getparam("vol") == std::to_string(volume) && getparam("queue", "busy") == "0" &&
               getparam("queue", "length") == std::to_string(length);
    });
    if (!ok)
        ADD_FAILURE() << "no refresh of volume " << volume << " and " << length << " songs: vol "
                      << getparam("vol") << ", queue length " << getparam("queue", "length") << "\n"
                      << transcript();
    return ok;
}

int testhost::results() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return resultcount;
}

std::string testhost::result() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return lastresult;
}

std::vector<consoleline> testhost::lines() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return capturedlines;
}

size_t testhost::linecount() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return capturedlines.size();
}

void testhost::clearlines()
{
    std::lock_guard<std::mutex> hold(capturelock);
    // Indexes taken from linecount before this no longer fit, since new lines start again at 0.
    capturedlines.clear();
}

std::vector<std::string> testhost::texts(size_t from) const
{
    std::lock_guard<std::mutex> hold(capturelock);
    std::vector<std::string> out;
    for (size_t i = from; i < capturedlines.size(); i++) out.push_back(capturedlines[i].text);
    return out;
}

int testhost::count(const std::string &text) const
{
    std::lock_guard<std::mutex> hold(capturelock);
    // Counts whole-text matches, unlike waitline and hasline, which accept a line that merely
    // contains the text.
    int n = 0;
    for (const consoleline &line : capturedlines)
        if (line.text == text) n++;
    return n;
}

bool testhost::waitline(const std::string &text, size_t from) const
{
    std::unique_lock<std::mutex> hold(capturelock);
    // The condition is tested before the first sleep, so a line that is already there returns at
    // once; it runs with capturelock held, as found requires.
    return captured.wait_for(hold, std::chrono::milliseconds(DEADLINE_MS), [&] { return found(text, from); });
}

std::string testhost::transcript() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    std::string all;
    // A type 2 line that another thread printed through conprintsafe becomes "thread safe 2 " and
    // its text.
    for (const consoleline &line : capturedlines)
        all += std::string(line.fromcall ? "call " : "thread ") + (line.safe ? "safe " : "") +
               std::to_string(line.type) + " " + line.text + "\n";
    return all;
}

bool testhost::hasline(const std::string &text, size_t from) const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return found(text, from);
}

// The mutex belongs to the plug-in, so the scope must end before deinit, and on the same thread.
// The lock goes through the shim, which notes it as held here, so this thread's further takes also
// pass a gate.
connlockhold::connlockhold(const testhost &host) : lock(host.connlock())
{
    if (!lock)
        ADD_FAILURE() << "no connlock: the plug-in is not running";
    else
        SDL_mutexP(lock);
}

connlockhold::~connlockhold()
{
    if (lock) SDL_mutexV(lock);
}

}
