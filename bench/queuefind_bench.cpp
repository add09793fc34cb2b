/* "queue find" against the server's own queue search, on a 10,000-entry
 * queue of a real mpd on loopback, and the game thread's longest call while
 * searches run.  A plain program printing tables; every figure of a table
 * comes from the same run and the same server.
 *
 *   queuefind_bench [--rounds N] [--stallseconds S]
 *
 * The plug-in runs through init and its descriptor, connected to the
 * server, its cached queue loaded: from setparam("queue", "find TEXT")
 * returning on the game thread to the line that ends the answer ("no
 * songs found for TEXT", or "and N more").  Beside it, interleaved, the
 * same search by the server (playlistsearch any TEXT) through libmpdclient
 * on a connection of the benchmark's own: mpd_search_queue_songs with an
 * any-tag constraint, the songs received with mpd_recv_song; and the same
 * answer read as bare pairs, which is the server's own part. */
#include "benchhost.h"
#include "benchsummary.h"
#include "support/mpdserver.h"

#include <mpd/client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;
using namespace benchsupport;

const char benchsupport::benchname[] = "queuefind_bench";

namespace {

enum { QUEUE_LENGTH = 10000 };

/* No tag of any entry holds it. */
const char NOMATCH[] = "zzzz";
/* Every entry holds it: Foo, Homogenic, Hoppípolla. */
const char MATCHALL[] = "o";
const std::vector<std::string> QUEUESONGS = {"01-first.flac", "02-second.flac", "03-third.flac"};

/* --- the plug-in through its descriptor -------------------------------- */

/* Connected, refreshed, the whole queue cached; then the refresh behind
   the connect and any news done: the thread waits in idle mode, as
   between a player's requests. */
melodeck::plugin *startloaded(const mpdserver &server)
{
    melodeck::plugin *p = startplugin(server);
    auto t0 = benchclock::now();
    while (cachedlength() != QUEUE_LENGTH) {
        if (msince(t0) > 20000) fail("the plug-in did not load the queue");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return p;
}

/* The line that ends the plug-in's answer for text. */
std::string lastline(const char *text)
{
    return strcmp(text, NOMATCH) == 0 ? std::string("no songs found for ") + text
                                      : "and " + std::to_string(QUEUE_LENGTH - 10) + " more";
}

double timeplugin(melodeck::plugin *p, const char *text)
{
    std::string value = std::string("find ") + text;
    size_t from = notedcount();
    if (p->setparam("queue", value.c_str()) != 1) fail("find refused");
    auto t0 = benchclock::now(); /* from setparam's return */
    auto shown = waitnoted(from, lastline(text));
    double ms = std::chrono::duration<double, std::milli>(shown - t0).count();
    /* Let the refresh behind the search run, and the thread go back to its
       idle wait. */
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ms;
}

/* --- the server's own search ------------------------------------------- */

bool sendsearch(mpd_connection *c, const char *text)
{
    return mpd_search_queue_songs(c, false) && mpd_search_add_any_tag_constraint(c, MPD_OPERATOR_DEFAULT, text) &&
           mpd_search_commit(c);
}

void checkcount(unsigned got, const char *text)
{
    unsigned want = strcmp(text, NOMATCH) == 0 ? 0 : QUEUE_LENGTH;
    if (got != want) {
        fprintf(stderr, "queuefind_bench: the server found %u for \"%s\"\n", got, text);
        exit(1);
    }
}

double timeserversongs(mpd_connection *c, const char *text)
{
    auto t0 = benchclock::now();
    if (!sendsearch(c, text)) exit(1);
    unsigned got = 0;
    while (mpd_song *s = mpd_recv_song(c)) {
        got++;
        mpd_song_free(s);
    }
    if (!mpd_response_finish(c)) exit(1);
    double ms = msince(t0);
    checkcount(got, text);
    return ms;
}

double timeserverpairs(mpd_connection *c, const char *text)
{
    auto t0 = benchclock::now();
    if (!sendsearch(c, text)) exit(1);
    unsigned got = 0;
    while (mpd_pair *pair = mpd_recv_pair(c)) {
        if (strcmp(pair->name, "file") == 0) got++;
        mpd_return_pair(c, pair);
    }
    if (!mpd_response_finish(c)) exit(1);
    double ms = msince(t0);
    checkcount(got, text);
    return ms;
}

void benchfind(const mpdserver &server, int rounds)
{
    melodeck::plugin *p = startloaded(server);
    mpd_connection *c = openmpd(server);
    printf("\nqueue find against the server's queue search, %d entries, %d rounds each, interleaved\n",
           QUEUE_LENGTH, rounds);
    printf("\n| Text | Way | median ms | p99 ms | min ms | max ms |\n|---|---|---|---|---|---|\n");
    for (const char *text : {NOMATCH, MATCHALL}) {
        std::vector<double> plugin, songs, pairs;
        for (int r = 0; r < rounds; r++) {
            plugin.push_back(timeplugin(p, text));
            songs.push_back(timeserversongs(c, text));
            pairs.push_back(timeserverpairs(c, text));
        }
        struct row {
            const char *name;
            std::vector<double> *v;
        } rows[] = {
            {"`setparam(\"queue\", \"find TEXT\")` returned → its last line", &plugin},
            {"`mpd_search_queue_songs`, any, songs received (`mpd_recv_song`)", &songs},
            {"the same search, answer read as bare pairs", &pairs},
        };
        const char *label = strcmp(text, NOMATCH) == 0 ? "no entry" : "every entry";
        for (const row &rw : rows) {
            summary s = summarize(*rw.v);
            printf("| \"%s\" (%s) | %s | %.3f | %.3f | %.3f | %.3f |\n", text, label, rw.name, s.median, s.p99, s.min,
                   s.max);
        }
        summary a = summarize(plugin), b = summarize(songs);
        printf("| \"%s\" | ratio plug-in / server, medians | %.2f | | | |\n", text, a.median / b.median);
    }
    mpd_connection_free(c);
    p->deinit();
}

/* The game thread's calls, 200 µs apart, while the processing thread
   searches the 10,000 entries again and again: a search queued every
   25th call, every other one matching every entry.  The longest single
   call is the figure. */
void benchstall(const mpdserver &server, double seconds)
{
    melodeck::plugin *p = startloaded(server);
    stallrun run = gamethreadcalls(p, seconds, {"find zzzz", "find o"},
                                   {{"queue", "get 5000"}, {"queue", "length"}, {"cp", ""}, {"vol", ""},
                                    {"queue", "busy"}, {"play", ""}, {"connect", ""}},
                                   {"no songs found", " more"});
    p->deinit();
    printf("\nGame-thread stall, %.0f s of setparam/getparam (queue get/length/busy, cp, vol, play, connect) "
           "with a queue find of %d entries queued every 25th call\n\n",
           seconds, QUEUE_LENGTH);
    printstall(run, "searches");
}

}

int main(int argc, char **argv)
{
    int rounds = 20;
    double stallseconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--rounds") == 0) rounds = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--stallseconds") == 0) stallseconds = atof(argv[i + 1]);
    }
    mpdserveroptions o;
    o.queue.clear();
    mpdserver server(o);
    fillqueue(server, QUEUE_LENGTH, QUEUESONGS);
    benchfind(server, rounds);
    benchstall(server, stallseconds);
    return 0;
}
