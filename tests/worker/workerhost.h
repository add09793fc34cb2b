/* The plug-in as the game drives it, for the worker tests: started with
 * init() and a capturing callback record, driven through the descriptor,
 * stopped with deinit().  The archive is linked in, so a test may also take
 * the plug-in's locks to hold the processing thread at a chosen point. */
#ifndef MELODECK_TESTS_WORKERHOST_H
#define MELODECK_TESTS_WORKERHOST_H

#include <functional>
#include <string>
#include <vector>

namespace melodeck {
struct plugin;
}

namespace testsupport {
class mpdserver;
}

namespace workertest {

/* A console line as the host printed it, "melodeck: <text>". */
struct hostline {
    bool safe; /* conprintsafe rather than conprint */
    int type;
    std::string text;
};

class pluginrun {
public:
    /* init(); verbose 0 and the default cpfmt, whatever a test before
       left in the settings. */
    pluginrun();
    /* deinit() unless stop() ran. */
    ~pluginrun();
    pluginrun(const pluginrun &) = delete;
    pluginrun &operator=(const pluginrun &) = delete;

    int set(const char *name, const std::string &value = "");
    /* getparam's answer through setresult. */
    std::string get(const char *name, const std::string &arg = "");
    void stop();

    std::vector<hostline> lines() const;
    /* Lines printed through either callback whose text is exactly text. */
    int count(const std::string &text) const;
    /* Wait until text has been printed n times; false when it was not
       within the wait bound. */
    bool waitline(const std::string &text, int n = 1) const;
    /* The texts printed from index from on, in order. */
    std::vector<std::string> textsfrom(size_t from) const;
    size_t linecount() const;

private:
    melodeck::plugin *desc = nullptr;
};

/* Poll cond every 10 ms until it holds; false when it did not within the
   wait bound (15 s: a bound on hanging, not a measurement). */
bool waituntil(const std::function<bool()> &cond);

/* "melodeck: " + text */
std::string line(const std::string &text);

/* The first refresh of a connection is done: status stored and the queue
   loaded (looked at under connlock, as the game thread would). */
bool refreshed();

/* "connect" to server, then wait for the success line and the first
   refresh; false (with a test failure) when either did not come. */
bool connectto(pluginrun &p, const testsupport::mpdserver &server);

/* Holds connlock for its scope: the processing thread then stops at its
   next take of it (a refresh storing what it got, a volume change, a
   disconnect) while the test queues several commands behind each other. */
struct holdconnlock {
    holdconnlock();
    ~holdconnlock();
};

}

#endif
