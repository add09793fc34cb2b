/* A test stand-in for the game: loads melodeck.so with dlopen, hands it a
 * callback record and drives it through the descriptor only, as the game
 * does.  Console lines from both threads are captured with their type, the
 * callback and the thread that printed them, and their full text;
 * conprintsafe only appends under a lock of the host's own that the test
 * thread never holds while it calls the plug-in.
 *
 * The processing thread prints whenever it likes, so a test never takes
 * "the lines since the call" for the call's reply: calllines() is what the
 * call printed itself, and what the processing thread prints is waited for
 * (waitline) before it is looked at.
 *
 * The callbacks are plain functions, so one testhost may exist at a time.
 * Link the executable through melodeck_add_hosttest (hosttest.cmake): it
 * links the real SDL and the SDL shims of sdlshim.h and exports them. */
#ifndef MELODECK_TESTS_TESTHOST_H
#define MELODECK_TESTS_TESTHOST_H

#include "hostapi.h"
#include "support/deadline.h"

#include <stddef.h>
#include <functional>
#include <string>
#include <vector>

struct SDL_mutex;

namespace testsupport {

struct consoleline {
    int type;         /* MSG_INFO or MSG_ERROR */
    bool safe;        /* came through conprintsafe, not conprint */
    bool fromcall;    /* printed by a call of the test's through the
                         descriptor, on the calling thread: not by the
                         processing thread */
    std::string text; /* the format applied to its arguments */
};

/* Empty when the descriptor holds what the game expects of melodeck,
   otherwise what is wrong. */
std::string descriptorfault(const melodeck::plugin *descriptor);

/* "melodeck: " + text: a line as the plug-in prints it. */
std::string plugintext(const std::string &text);

/* Poll cond every 10 ms until it holds; false when it did not within
   DEADLINE_MS. */
bool waituntil(const std::function<bool()> &cond);

class testhost {
public:
    /* Loads the object (a failure is a test failure); init is not called.
       Starts with no lines, no results and the SDL shims reset. */
    explicit testhost(const std::string &path = MELODECK_PLUGIN_PATH);
    /* deinit if running, then unload; the transcript goes to stderr when
       the test has failed. */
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
    int setparam(const char *name, const std::string &value) { return setparam(name, value.c_str()); }
    /* The text setresult received during this call; empty if none. */
    std::string getparam(const char *name, const char *arg = "");
    std::string getparam(const char *name, const std::string &arg) { return getparam(name, arg.c_str()); }
    const char *getparams();
    int canunload();

    /* The lines the last call through the descriptor printed itself, in
       order: its reply, without what the processing thread printed
       meanwhile. */
    std::vector<consoleline> calllines() const;

    /* "connect" with value, then wait for the line of a successful connect
       after it; false (and a test failure) when either did not come. */
    bool connect(const std::string &value);
    /* Wait until the cached state shows a finished refresh of a server
       whose volume is volume and whose queue holds length songs: "vol"
       answers volume, "queue length" length and "queue busy" 0.  Before
       any refresh the volume is 0 and the queue empty, so a server with
       both looks refreshed at once. */
    bool waitrefreshed(int volume, int length);

    /* setresult calls since load, and the last text. */
    int results() const;
    std::string result() const;

    std::vector<consoleline> lines() const;
    size_t linecount() const;
    void clearlines();
    /* The texts of the lines from index from on. */
    std::vector<std::string> texts(size_t from = 0) const;
    /* Lines whose text is exactly text. */
    int count(const std::string &text) const;
    /* Waits until a line at index from or later contains text; false when
       none came within DEADLINE_MS. */
    bool waitline(const std::string &text, size_t from = 0) const;
    /* Whether such a line is there now. */
    bool hasline(const std::string &text, size_t from = 0) const;
    /* Every line, one per row with its callback and type, for a failure
       message. */
    std::string transcript() const;

    /* The plug-in's connlock, as the last init made it (its second mutex:
       init makes cmdlock, then connlock); null before init. */
    SDL_mutex *connlock() const { return connlockmutex; }

private:
    bool needrunning() const;

    std::string path;
    void *handle = nullptr;
    melodeck::plugininitfunc initfunc = nullptr;
    melodeck::plugin *descriptor = nullptr;
    SDL_mutex *connlockmutex = nullptr;
};

/* Holds the plug-in's connlock for its scope, from the test thread: the
   processing thread then stops at its next take of it (a refresh storing
   what it got, a volume change, a stop, a disconnect) while the test
   queues several commands behind each other.  The test thread's own calls
   go through, as SDL's mutexes are recursive. */
class connlockhold {
public:
    explicit connlockhold(const testhost &host);
    ~connlockhold();
    connlockhold(const connlockhold &) = delete;
    connlockhold &operator=(const connlockhold &) = delete;

private:
    SDL_mutex *lock;
};

}

#endif
