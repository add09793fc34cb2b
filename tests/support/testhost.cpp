#include "testhost.h"
#include "callbackrecord.h"
#include "vformat.h"

#include "sdlshim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace testsupport {

namespace {

/* The host's own lock: held only to append or to read, never while the
   test thread calls into the plug-in. */
std::mutex capturelock;
std::condition_variable captured;
std::vector<consoleline> capturedlines;
int resultcount;
std::string lastresult;
testhost *current;

void capture(int type, bool safe, const char *format, va_list args)
{
    consoleline line{type, safe, vformat(format, args)};
    std::lock_guard<std::mutex> hold(capturelock);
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
    resultcount++;
    lastresult = text ? text : "(null)";
}

melodeck::pluginhost record = callbackrecord(conprint, conprintsafe, setresult);

bool contains(const consoleline &line, const std::string &text)
{
    return line.text.find(text) != std::string::npos;
}

bool found(const std::string &text, size_t from)
{
    for (size_t i = from; i < capturedlines.size(); i++)
        if (contains(capturedlines[i], text)) return true;
    return false;
}

}

std::string descriptorfault(const melodeck::plugin *d)
{
    if (!d) return "no descriptor";
    std::string fault;
    auto expect = [&fault](bool ok, const char *what) {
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
    sdlreset();
    load();
}

testhost::~testhost()
{
    if (running()) deinit();
    if (loaded()) unload();
    current = nullptr;
}

bool testhost::load()
{
    if (handle) return true;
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
    descriptor = initfunc(&record);
    if (descriptor) {
        std::string fault = descriptorfault(descriptor);
        if (!fault.empty()) ADD_FAILURE() << "descriptor: " << fault;
    }
    return descriptor;
}

int testhost::deinit()
{
    if (!needrunning()) return 0;
    int r = descriptor->deinit();
    descriptor = nullptr;
    return r;
}

int testhost::setparam(const char *name, const char *value)
{
    if (!needrunning()) return 0;
    return descriptor->setparam(name, value);
}

std::string testhost::getparam(const char *name, const char *arg)
{
    if (!needrunning()) return std::string();
    int before = results();
    descriptor->getparam(name, arg);
    return results() == before ? std::string() : result();
}

const char *testhost::getparams()
{
    if (!needrunning()) return nullptr;
    return descriptor->getparams();
}

int testhost::canunload()
{
    if (!needrunning()) return 0;
    return descriptor->canunload();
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
    capturedlines.clear();
}

bool testhost::waitline(const std::string &text, size_t from) const
{
    std::unique_lock<std::mutex> hold(capturelock);
    return captured.wait_for(hold, std::chrono::milliseconds(TESTHOST_DEADLINE_MS),
                             [&] { return found(text, from); });
}

std::string testhost::transcript() const
{
    std::lock_guard<std::mutex> hold(capturelock);
    std::string all;
    for (const consoleline &line : capturedlines)
        all += (line.safe ? "safe " : "") + std::to_string(line.type) + " " + line.text + "\n";
    return all;
}

bool testhost::hasline(const std::string &text, size_t from) const
{
    std::lock_guard<std::mutex> hold(capturelock);
    return found(text, from);
}

}
