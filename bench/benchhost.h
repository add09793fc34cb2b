/* The plug-in under a benchmark: run through init and its descriptor, as
 * the game runs it, against the tests' real mpd, with the console lines of
 * its processing thread noted together with the moment each came, so that
 * a figure can end at the line rather than at the moment it was looked
 * for.  Beside it the benchmark's own connections to that server and
 * its queue filled.
 *
 * Something gone wrong ends the program with a message: the figures of a
 * run that did not do what it measures mean nothing.  Each program defines
 * benchname, that its messages start with.
 *
 * The plug-in keeps its state in globals and the callbacks are plain
 * functions: one plug-in at a time. */
#ifndef MELODECK_BENCH_BENCHHOST_H
#define MELODECK_BENCH_BENCHHOST_H

#include "hostapi.h"
#include "support/mpdserver.h"

#include <stddef.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

struct mpd_connection;

namespace benchsupport {

typedef std::chrono::steady_clock benchclock;

extern const char benchname[];

double msince(benchclock::time_point t0);

/* "benchname: what" on stderr, with c's error message when c is given;
   then exit 1. */
[[noreturn]] void fail(const char *what, mpd_connection *c = nullptr);

/* A connection of the benchmark's own, waiting up to timeoutms for an
   answer; a long listing wants more than the default. */
mpd_connection *openmpd(const testsupport::mpdserver &server, unsigned timeoutms = 5000);

/* count entries appended on c, songs over and over, in command lists small
   enough for the server's limit on one. */
void appendsongs(mpd_connection *c, int count,
                 const std::vector<std::string> &songs = testsupport::mpdserveroptions::testsongs());
/* The server's queue cleared and made of length entries so. */
void fillqueue(const testsupport::mpdserver &server, int length,
               const std::vector<std::string> &songs = testsupport::mpdserveroptions::testsongs());

/* The game's console dropped, the processing thread's lines noted, the
   last setresult text in lastresult. */
extern melodeck::pluginhost host;
/* Both consoles dropped: where a figure of memory would count the noted
   lines. */
extern melodeck::pluginhost quiethost;
extern std::string lastresult;

size_t notedcount();
/* The texts of the noted lines from index from on. */
std::vector<std::string> notedsince(size_t from);
/* The moment of the first noted line from index from on that contains
   text; fails when none comes within ms. */
benchclock::time_point waitnoted(size_t from, const std::string &text, double ms = 20000);

/* Whether the plug-in has swapped in the queue of version (0: any, once a
   first refresh is done). */
bool swappedin(unsigned version);
/* Looks every 20 µs, as a figure may end here; fails after 60 s. */
void waitswapped(unsigned version);
/* Entries in the plug-in's cached queue. */
int cachedlength();

/* The plug-in's queue reload of length entries called directly on c, in
   ms; fails unless it loads them all.  It looks at the run flag under
   cmdlock: a running plug-in's, or one the caller made.  The calling
   thread's CPU time in cpums when given. */
double timereload(mpd_connection *c, unsigned length, double *cpums = nullptr);

/* The game thread's calls while the processing thread works: for seconds,
   one call every 200 µs, each timed; every 25th a setparam("queue", ...)
   of requests in turn, every 5th of the rest setparam("vol", ""), the
   others getparam of gets in turn.  Then waits (up to 60 s) until as many
   noted lines as requests accepted contain one of answers, the texts that
   end a request's answer. */
struct stallrun {
    std::vector<double> calls; /* ms each */
    int queued;                /* requests accepted */
    size_t answered;
    std::string slowest;       /* the longest call */
};
stallrun gamethreadcalls(melodeck::plugin *p, double seconds, const std::vector<std::string> &requests,
                         const std::vector<std::pair<std::string, std::string>> &gets,
                         const std::vector<std::string> &answers);
/* Its table: calls, requests queued and answered, median, p99.9 and the
   longest call; then which call that was. */
void printstall(const stallrun &run, const char *queuedname);

/* init with h, "connect" to server, and the first refresh done. */
melodeck::plugin *startplugin(const testsupport::mpdserver &server, melodeck::pluginhost *h = &host);

}

#endif
