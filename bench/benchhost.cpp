/*
 * Drives the plug-in for a benchmark and takes its times from two sources: console lines and the
 * plug-in's shared state. Lines printed through noteprint are stamped and appended to a list under
 * notedlock; a caller takes notedcount before its request and hands that index to waitnoted or
 * notedsince, and as the list only grows, the index stays valid. Progress of the queue is polled
 * instead, from melodeck::connection under connlock. What goes wrong on the way mostly ends in
 * fail, which does not return.
 */
#include "benchhost.h"
#include "benchsummary.h"

#include <time.h>

#include "shell/locks.h"
#include "shell/state.h"
#include "worker/queue/queuereload.h"

#include <mpd/client.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace benchsupport {

namespace {

struct notedline {
    benchclock::time_point at;
    std::string text;
};
/* Held only to append or to read, never while the benchmark calls into
   the plug-in. */
std::mutex notedlock;
std::vector<notedline> noted;

void quietprint(int, const char *, ...) {}

// The text is formatted before the lock is taken, to hold it briefly. Lines longer than 599
// characters are cut, so a text to wait for must lie within that length.
void noteprint(int, const char *format, ...)
{
    char text[600];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(notedlock);
    // The moment is taken with the lock held, so the entries stand in the order of their times
    // even if several threads print.
    noted.push_back({benchclock::now(), text});
}

void keepresult(const char *text)
{
    lastresult = text;
}

}

melodeck::pluginhost host = {nullptr, quietprint, noteprint, {}, keepresult};
// Nothing printed through this host reaches the noted lines, so waitnoted would time out on a
// plug-in started with it; wait with waitswapped instead.
melodeck::pluginhost quiethost = {nullptr, quietprint, quietprint, {}, keepresult};
std::string lastresult;

// Fractions are kept: 250 µs come out as 0.25.
double msince(benchclock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(benchclock::now() - t0).count();
}

void fail(const char *what, mpd_connection *c)
{
    fprintf(stderr, "%s: %s%s%s\n", benchname, what, c ? ": " : "", c ? mpd_connection_get_error_message(c) : "");
    exit(1);
}

// The caller frees the connection.
mpd_connection *openmpd(const testsupport::mpdserver &server, unsigned timeoutms)
{
    mpd_connection *c = mpd_connection_new("127.0.0.1", server.port(), timeoutms);
    // libmpdclient returns null only when memory runs out; a refused or timed out connection comes
    // back as an object holding the error, so both are tested.
    if (!c || mpd_connection_get_error(c) != MPD_ERROR_SUCCESS) fail("no connection to mpd");
    return c;
}

// songs must not be empty, as its size is the divisor that picks the next one. done runs on across
// the lists, so the rotation does not restart with each: 12,000 entries go out as lists of 5000,
// 5000 and 2000.
void appendsongs(mpd_connection *c, int count, const std::vector<std::string> &songs)
{
    for (int done = 0; done < count;) {
        // false asks for no OK per command, so the single mpd_response_finish below reads the
        // answer to the whole list. An error from a send stays in the connection and shows there
        // too.
        mpd_command_list_begin(c, false);
        for (int i = 0; i < 5000 && done < count; i++, done++) mpd_send_add(c, songs[done % songs.size()].c_str());
        mpd_command_list_end(c);
        if (!mpd_response_finish(c)) fail("filling the queue failed", c);
    }
}

void fillqueue(const testsupport::mpdserver &server, int length, const std::vector<std::string> &songs)
{
    /* a long queue's clear takes its time */
    mpd_connection *c = openmpd(server, 30000);
    if (!mpd_run_clear(c)) fail("clear", c);
    appendsongs(c, length, songs);
    mpd_connection_free(c);
}

size_t notedcount()
{
    std::lock_guard<std::mutex> hold(notedlock);
    return noted.size();
}

std::vector<std::string> notedsince(size_t from)
{
    std::vector<std::string> texts;
    std::lock_guard<std::mutex> hold(notedlock);
    for (size_t i = from; i < noted.size(); i++) texts.push_back(noted[i].text);
    return texts;
}

// Returns the stamp of the line, not the moment it was found, so the 50 µs between looks adds
// nothing to a figure. The lock is dropped before each sleep to let noteprint append. The list is
// searched before the time is checked, so a line already there is found even with ms 0.
benchclock::time_point waitnoted(size_t from, const std::string &text, double ms)
{
    auto t0 = benchclock::now();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(notedlock);
            for (size_t i = from; i < noted.size(); i++)
                if (noted[i].text.find(text) != std::string::npos) return noted[i].at;
        }
        if (msince(t0) > ms) {
            std::string what = "no line \"" + text + "\"";
            fail(what.c_str());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// A version other than 0 must match exactly. If the queue is edited again before this looks, the
// cached version may pass the one asked for and the wait never ends well, so ask for the newest.
bool swappedin(unsigned version)
{
    melodeck::takelock(melodeck::connlock);
    bool done = melodeck::connection.status && !melodeck::connection.queuebusy &&
                (version ? melodeck::connection.queueversion == version : melodeck::connection.queueversion != 0);
    melodeck::droplock(melodeck::connlock);
    return done;
}

void waitswapped(unsigned version)
{
    auto t0 = benchclock::now();
    while (!swappedin(version)) {
        if (msince(t0) > 60000) fail("the plug-in did not swap the queue in");
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

// connlock is taken before queuelock and released after it; code that holds both must keep one
// order, or two threads can block each other.
int cachedlength()
{
    melodeck::takelock(melodeck::connlock);
    melodeck::takelock(melodeck::queuelock);
    int n = melodeck::mpdqueue.length();
    melodeck::droplock(melodeck::queuelock);
    melodeck::droplock(melodeck::connlock);
    return n;
}

// Counts the calling thread alone, so both readings of a difference must come from the same
// thread.
static double threadcpums()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The CPU readings enclose the wall clock's, and both are finished before the entries are freed,
// so freeing is in neither figure. The loaded entries belong to this function, which releases them
// after checking their number.
double timereload(mpd_connection *c, unsigned length, double *cpums)
{
    melodeck::vector<melodeck::mpdentry *> loaded;
    melodeck::vector<unsigned> ids;
    unsigned streams;
    double cpu0 = threadcpums();
    auto t0 = benchclock::now();
    melodeck::mpdreloadresult result = melodeck::mpdqueuereload(c, length, loaded, ids, streams);
    double ms = msince(t0);
    if (cpums) *cpums = threadcpums() - cpu0;
    if (result != melodeck::RELOAD_DONE || loaded.length() != (int)length) fail("reload failed");
    melodeck::mpdfreeentries(loaded);
    return ms;
}

melodeck::plugin *startplugin(const testsupport::mpdserver &server, melodeck::pluginhost *h)
{
    melodeck::plugin *p = init(h);
    std::string value = server.connectvalue();
    p->setparam("connect", value.c_str());
    // 0 accepts whichever version the first refresh brings, as the caller need not know the
    // server's.
    waitswapped(0);
    return p;
}

// In each 25 calls one is a request, four set the volume parameter and twenty are gets. Call 0 is
// a request, so one is sent at once if seconds is above 0. requests and gets must not be empty.
stallrun gamethreadcalls(melodeck::plugin *p, double seconds, const std::vector<std::string> &requests,
                         const std::vector<std::pair<std::string, std::string>> &gets,
                         const std::vector<std::string> &answers)
{
    stallrun run{{}, 0, 0, ""};
    double slowestms = 0;
    size_t from = notedcount();
    auto t0 = benchclock::now();
    for (unsigned i = 0; msince(t0) < seconds * 1000; i++) {
        std::string what;
        auto c0 = benchclock::now();
        if (i % 25 == 0) {
            // The index moves on only when a request is accepted, so a refused one is tried again
            // at the next turn.
            const std::string &r = requests[run.queued % requests.size()];
            if (p->setparam("queue", r.c_str()) == 1) run.queued++;
            what = "setparam(\"queue\", \"" + r + "\")";
        } else if (i % 5 == 0) {
            p->setparam("vol", "");
            what = "setparam(\"vol\", \"\")";
        } else {
            // Multiples of 5 never get here, so a gets list whose length is a multiple of 5 would
            // leave some entries uncalled; with six entries each has its turn.
            const auto &g = gets[i % gets.size()];
            p->getparam(g.first.c_str(), g.second.c_str());
            what = "getparam(\"" + g.first + "\", \"" + g.second + "\")";
        }
        run.calls.push_back(msince(c0));
        if (run.calls.back() > slowestms) {
            slowestms = run.calls.back();
            run.slowest = what;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    auto w0 = benchclock::now();
    while (run.answered < (size_t)run.queued && msince(w0) < 60000) {
        // Counted afresh from the start index on each pass, so no line is added twice. The break
        // makes a line count once even if it contains several of the answers. Running out of time
        // is no failure here: answered then stays below queued and shows in the table.
        run.answered = 0;
        for (const std::string &text : notedsince(from))
            for (const std::string &a : answers)
                if (text.find(a) != std::string::npos) {
                    run.answered++;
                    break;
                }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return run;
}

// run.calls must hold at least one time, as summarize and the index below both need an element.
void printstall(const stallrun &run, const char *queuedname)
{
    summary s = summarize(run.calls);
    std::vector<double> sorted = run.calls;
    std::sort(sorted.begin(), sorted.end());
    // The product is cut to a whole index, which stays below the size: of 4500 calls, 4495.5 gives
    // index 4495, with four longer or equal times after it.
    double p999 = sorted[(size_t)(sorted.size() * 0.999)];
    printf("| calls | %s queued | answered | median ms | p99.9 ms | max ms |\n|---|---|---|---|---|---|\n", queuedname);
    printf("| %zu | %d | %zu | %.4f | %.4f | %.4f |\n", run.calls.size(), run.queued, run.answered, s.median, p999,
           s.max);
    printf("\n(the longest: %s)\n", run.slowest.c_str());
}

}
