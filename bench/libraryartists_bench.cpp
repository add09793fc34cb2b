/* "queue artists" and "queue albums ARTIST" on a library of 10,000 songs
 * against mpc listing the same (the whole process), side by side; the
 * sort of 100,000 names as the processing thread sorts a kept list; and
 * the game thread's longest call while the listings run.  A plain program
 * printing tables; every figure of a table comes from the same run and the
 * same server.
 *
 *   libraryartists_bench [--songs N] [--rounds N] [--stallseconds S]
 *
 * The library is generated once into the build folder (scripts/
 * makelibrary.py --generated: five songs an artist, ten an album, names in
 * mixed case and partly accented).  The plug-in runs through init and its
 * descriptor, connected to the server, with an empty queue: from
 * setparam("queue", "artists") returning on the game thread to the line
 * that ends its first page ("and N more (queue more)"), so the answer
 * received, converted, sorted and its page printed.  Beside it,
 * interleaved, "mpc list artist" run to its exit, as a player at a shell
 * would; and the same for one artist's albums. */
#include "benchhost.h"
#include "benchsummary.h"
#include "support/mpdserver.h"
#include "worker/music/keptlist.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;
using namespace benchsupport;

const char benchsupport::benchname[] = "libraryartists_bench";

namespace {

/* From setparam's return to the line that ends the answer. */
double timeplugin(melodeck::plugin *p, const char *value, const std::string &last)
{
    size_t from = notedcount();
    if (p->setparam("queue", value) != 1) fail("the request was refused");
    auto t0 = benchclock::now();
    auto shown = waitnoted(from, last);
    double ms = std::chrono::duration<double, std::milli>(shown - t0).count();
    /* the refresh behind it, and back to the idle wait */
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ms;
}

/* mpc run to its exit; the lines it printed counted. */
double timempc(const mpdserver &server, const std::vector<std::string> &args, size_t &lines)
{
    auto t0 = benchclock::now();
    std::string out = server.mpc(args);
    double ms = msince(t0);
    lines = 0;
    for (char ch : out) lines += ch == '\n';
    return ms;
}

void printrow(const char *way, const std::vector<double> &v)
{
    summary s = summarize(v);
    printf("| %s | %.3f | %.3f | %.3f | %.3f |\n", way, s.median, s.p99, s.min, s.max);
}

void benchlistings(const mpdserver &server, int songs, int rounds)
{
    melodeck::plugin *p = startplugin(server);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int artists = songs / 5;
    /* One artist's two albums: its name as the generator wrote it. */
    const char *prefixes[] = {"artist", "Artiste", "\xC4rzte", "band", "\xC9" "clair", "Zoo", "\xF6l", "The"};
    int one = artists / 2;
    char artist[64], artistutf8[64];
    snprintf(artist, sizeof artist, "%s %04d", prefixes[one % 8], one);
    const char *prefixutf8[] = {"artist", "Artiste", "\xC3\x84rzte", "band", "\xC3\x89" "clair", "Zoo", "\xC3\xB6l", "The"};
    snprintf(artistutf8, sizeof artistutf8, "%s %04d", prefixutf8[one % 8], one);
    std::string albumsvalue = std::string("albums ") + artist;

    std::vector<double> plugin, mpc, pluginalbums, mpcalbums;
    size_t mpclines = 0, albumlines = 0;
    for (int r = 0; r < rounds; r++) {
        plugin.push_back(timeplugin(p, "artists", "and " + std::to_string(artists - 20) + " more (queue more)"));
        mpc.push_back(timempc(server, {"list", "artist"}, mpclines));
        pluginalbums.push_back(timeplugin(p, albumsvalue.c_str(), "Album "));
        mpcalbums.push_back(timempc(server, {"list", "album", "artist", artistutf8}, albumlines));
    }
    p->deinit();
    printf("\nLibrary of %d songs, %d artists: the plug-in against mpc, %d rounds each, interleaved\n\n", songs,
           artists, rounds);
    printf("| Way | median ms | p99 ms | min ms | max ms |\n|---|---|---|---|---|\n");
    printrow("`setparam(\"queue\", \"artists\")` returned → its first page's last line", plugin);
    printrow("`mpc list artist` (process start to exit)", mpc);
    printrow("`setparam(\"queue\", \"albums ARTIST\")` returned → its line", pluginalbums);
    printrow("`mpc list album artist ARTIST` (process start to exit)", mpcalbums);
    summary a = summarize(plugin), b = summarize(mpc), c = summarize(pluginalbums), d = summarize(mpcalbums);
    printf("| ratio plug-in / mpc, medians: artists %.2f, albums %.2f | | | | |\n", a.median / b.median,
           c.median / d.median);
    printf("\n(mpc printed %zu artist lines and %zu album lines)\n", mpclines, albumlines);
}

/* The kept list of 100,000 names filled and sorted as the processing
   thread does it, here on the benchmark's thread with no plug-in running. */
void benchsort(int rounds)
{
    const char *words[] = {"the", "The", "\xC9" "toile", "\xE9" "t\xE9", "Zebra", "zoo", "Band", "band",
                           "\xD6l", "\xF6l", "Artist", "artist", "a", "Bj\xF6rk", "Sigur R\xF3s"};
    std::mt19937 rng(25);
    std::vector<std::string> names;
    for (int i = 0; i < 100000; i++) {
        std::string n = words[rng() % 15];
        n += " ";
        n += words[rng() % 15];
        n += " " + std::to_string(rng() % 100000);
        names.push_back(n);
    }
    std::vector<double> fill, sort;
    for (int r = 0; r < rounds; r++) {
        auto t0 = benchclock::now();
        melodeck::mpdlistbegin(melodeck::MPDLIST_PAGE);
        for (const std::string &n : names) melodeck::mpdlistadd(n.c_str());
        fill.push_back(msince(t0));
        auto t1 = benchclock::now();
        melodeck::mpdlistsort();
        sort.push_back(msince(t1));
        if (melodeck::mpdlistlength() != names.size()) fail("names lost");
        melodeck::mpdlistforget();
    }
    printf("\nSorting 100,000 names (two words and a number, mixed case and accents), %d rounds\n\n", rounds);
    printf("| Step | median ms | p99 ms | min ms | max ms |\n|---|---|---|---|---|\n");
    printrow("kept: 100,000 lines appended", fill);
    printrow("sorted as a player reads them (case, marks, numbers)", sort);
}

/* The game thread's calls, 200 µs apart, while the processing thread
   lists the artists again and again: one queued every 25th call.  The
   longest single call is the figure. */
void benchstall(const mpdserver &server, int songs, double seconds)
{
    melodeck::plugin *p = startplugin(server);
    stallrun run = gamethreadcalls(p, seconds, {"artists"},
                                   {{"queue", "length"}, {"cp", ""}, {"vol", ""}, {"queue", "busy"}, {"play", ""},
                                    {"connect", ""}},
                                   {"and " + std::to_string(songs / 5 - 20) + " more (queue more)"});
    p->deinit();
    printf("\nGame-thread stall, %.0f s of setparam/getparam (queue length/busy, cp, vol, play, connect) with "
           "queue artists queued every 25th call\n\n",
           seconds);
    printstall(run, "listings");
}

}

int main(int argc, char **argv)
{
    int songs = 10000, rounds = 20;
    double stallseconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--songs") == 0) songs = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--rounds") == 0) rounds = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--stallseconds") == 0) stallseconds = atof(argv[i + 1]);
    }
    benchsort(rounds);
    mpdserveroptions o;
    o.queue.clear();
    o.folder = testsupport::generatedlibrary(songs);
    mpdserver server(o);
    benchlistings(server, songs, rounds);
    benchstall(server, songs, stallseconds);
    return 0;
}
