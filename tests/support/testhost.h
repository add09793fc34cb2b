/* A test stand-in for the game: loads melodeck.so with dlopen, hands it a
 * callback record and drives it through the descriptor only, as the game
 * does.  Console lines from both threads are captured with their type and
 * full text; conprintsafe only appends under a lock of the host's own that
 * the test thread never holds while it calls the plug-in.
 *
 * The callbacks are plain functions, so one testhost may exist at a time.
 * Link the executable through melodeck_add_hosttest (hosttest.cmake): it
 * links the real SDL and the SDL shims of sdlshim.h and exports them. */
#ifndef MELODECK_TESTS_TESTHOST_H
#define MELODECK_TESTS_TESTHOST_H

#include "hostapi.h"

#include <stddef.h>
#include <string>
#include <vector>

namespace testsupport {

struct consoleline {
    int type;         /* MSG_INFO or MSG_ERROR */
    bool safe;        /* came through conprintsafe, not conprint */
    std::string text; /* the format applied to its arguments */
};

/* Empty when the descriptor holds what the game expects of melodeck,
   otherwise what is wrong. */
std::string descriptorfault(const melodeck::plugin *descriptor);

/* How long a wait for an event may take before the test gives up.  Only
   a broken plug-in makes a wait last this long. */
enum { TESTHOST_DEADLINE_MS = 20000 };

class testhost {
public:
    /* Loads the object (a failure is a test failure); init is not called.
       Starts with no lines, no results and the SDL shims reset. */
    explicit testhost(const std::string &path = MELODECK_PLUGIN_PATH);
    /* deinit if running, then unload. */
    ~testhost();
    testhost(const testhost &) = delete;
    testhost &operator=(const testhost &) = delete;

    /* dlopen / dlclose.  unload refuses (test failure) while running. */
    bool load();
    void unload();
    bool loaded() const { return handle != nullptr; }
    void *object() const { return handle; }

    /* Calls the exported init with the callback record; the descriptor or
       null.  A descriptor that descriptorfault finds wrong is a test
       failure. */
    melodeck::plugin *init();
    bool running() const { return descriptor != nullptr; }
    const melodeck::plugin *plugin() const { return descriptor; }

    /* Through the descriptor; init must have succeeded. */
    int deinit();
    int setparam(const char *name, const char *value = "");
    /* The text setresult received during this call; empty if none. */
    std::string getparam(const char *name, const char *arg = "");
    const char *getparams();
    int canunload();

    /* setresult calls since load, and the last text. */
    int results() const;
    std::string result() const;

    std::vector<consoleline> lines() const;
    size_t linecount() const;
    void clearlines();
    /* Waits until a line at index from or later contains text; false when
       none came within TESTHOST_DEADLINE_MS. */
    bool waitline(const std::string &text, size_t from = 0) const;
    /* Whether such a line is there now. */
    bool hasline(const std::string &text, size_t from = 0) const;
    /* Every line, one per row with its callback and type, for a failure
       message. */
    std::string transcript() const;

private:
    bool needrunning() const;

    std::string path;
    void *handle = nullptr;
    melodeck::plugininitfunc initfunc = nullptr;
    melodeck::plugin *descriptor = nullptr;
};

}

#endif
