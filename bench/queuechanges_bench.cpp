/* A queue of 100,000 entries: what an edit of another client costs the
 * worker, beside a full reload, and what a cached entry costs in memory.
 * A plain program printing tables; every figure comes from the same run
 * and the same server.
 *
 *   queuechanges_bench [--entries N] [--rounds N]
 *
 * The first reload runs also against a server whose songs carry 20 tags
 * each, beside `mpc playlist` of the same queue; so does the listing's
 * size, with the default formats and with formats that show more tags.
 */
#include "benchhost.h"
#include "shell/locks.h"
#include "shell/state.h"
#include "support/mpdserver.h"
#include "tcpreceived.h"
#include "worker/queue/queuereload.h"

#include <mpd/client.h>

#include <SDL/SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;
using namespace benchsupport;

const char benchsupport::benchname[] = "queuechanges_bench";

namespace {

struct spread {
    double median, min, max;
};

spread spreadof(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

/* A connection that waits long enough for a listing of the whole queue. */
mpd_connection *dial(const mpdserver &server)
{
    return openmpd(server, 30000);
}

unsigned queueversion(mpd_connection *c)
{
    mpd_status *s = mpd_run_status(c);
    if (!s) fail("status", c);
    unsigned v = mpd_status_get_queue_version(s);
    mpd_status_free(s);
    return v;
}

long vmrsskb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
    return -1;
}

/* --- the full reload: the plug-in's against the server's raw send ------ */

/* A plain socket to the server, greeted: requests read to their closing OK
   without parsing, the server's side alone. */
struct rawsession {
    int s;
    std::vector<char> buf;

    explicit rawsession(const mpdserver &server) : s(socket(AF_INET, SOCK_STREAM, 0)), buf(1 << 16) {
        struct sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.port());
        if (connect(s, (struct sockaddr *)&a, sizeof a) != 0) fail("raw connect");
        readto("\n");
    }
    ~rawsession() { close(s); }

    /* Reads until what came ends with end, or is end. */
    void readto(const std::string &end) {
        std::string tail;
        for (;;) {
            ssize_t n = recv(s, buf.data(), buf.size(), 0);
            if (n <= 0) fail("raw answer");
            /* the acknowledgements the plug-in pushes out, pushed here too */
            int on = 1;
            setsockopt(s, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            tail.append(buf.data(), n);
            if (tail.compare(0, 4, "ACK ") == 0) fail(tail.c_str());
            if (tail.size() > end.size()) tail.erase(0, tail.size() - end.size());
            if (tail == end || tail == end.substr(1)) return;
        }
    }
    /* Bytes read so far. */
    unsigned long long received() const { return tcpreceived(s); }
    void ask(const std::string &request) {
        std::string line = request + "\n";
        send(s, line.data(), line.size(), MSG_NOSIGNAL);
        readto("\nOK\n");
    }
    void put(const std::string &request) {
        std::string line = request + "\n";
        send(s, line.data(), line.size(), MSG_NOSIGNAL);
    }
    /* Reads until one more answer has ended with its OK line; what came of
       the next answers stays in over. */
    void readanswer() {
        for (;;) {
            size_t end = over.find("\nOK\n");
            if (end != std::string::npos) {
                over.erase(0, end + 4);
                return;
            }
            if (over.compare(0, 4, "ACK ") == 0 || over.find("\nACK ") != std::string::npos) fail("raw answer: ACK");
            /* keep the tail that may begin the OK line */
            if (over.size() > 3) over.erase(0, over.size() - 3);
            ssize_t n = recv(s, buf.data(), buf.size(), 0);
            if (n <= 0) fail("raw answer");
            int on = 1;
            setsockopt(s, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            over.append(buf.data(), n);
        }
    }
    std::string over = "\n";
};

std::string rangeof(unsigned start, unsigned length)
{
    return "playlistinfo " + std::to_string(start) + ":" +
           std::to_string(std::min(length, start + melodeck::QUEUE_BATCH));
}

/* The same listing as the reload asks for: the tag set narrowed first,
   then the ranges with PIPELINE_DEPTH in flight, each sent once the answer
   PIPELINE_DEPTH before it is read. */
double rawranges(const mpdserver &server, unsigned length)
{
    rawsession raw(server);
    auto t0 = benchclock::now();
    raw.ask("command_list_ok_begin\ntagtypes clear\ntagtypes enable Artist Title Album Comment Track Genre\n"
            "command_list_end");
    unsigned sent = 0, read = 0;
    for (; sent < length && sent < melodeck::PIPELINE_DEPTH * melodeck::QUEUE_BATCH; sent += melodeck::QUEUE_BATCH)
        raw.put(rangeof(sent, length));
    for (; read < length; read += melodeck::QUEUE_BATCH) {
        raw.readanswer();
        if (sent < length) {
            raw.put(rangeof(sent, length));
            sent += melodeck::QUEUE_BATCH;
        }
    }
    return msince(t0);
}

/* The ranges one request at a time with every tag, as the reload asked
   before. */
double rawrangesonebyone(const mpdserver &server, unsigned length)
{
    rawsession raw(server);
    auto t0 = benchclock::now();
    for (unsigned start = 0; start < length; start += melodeck::QUEUE_BATCH) raw.ask(rangeof(start, length));
    return msince(t0);
}

/* The reload's listing (its tag set narrowed already on c) read with
   libmpdclient's mpd_recv_pair and nothing else, one range per request:
   what the library's line reading costs. */
double recvpairs(mpd_connection *c, unsigned length)
{
    auto t0 = benchclock::now();
    for (unsigned start = 0; start < length; start += melodeck::QUEUE_BATCH) {
        mpd_send_list_queue_range_meta(c, start, std::min(length, start + melodeck::QUEUE_BATCH));
        while (mpd_pair *pair = mpd_recv_pair(c)) mpd_return_pair(c, pair);
        if (!mpd_response_finish(c)) fail("listing", c);
    }
    return msince(t0);
}

/* The change list since version of the whole queue. */
double rawchanges(const mpdserver &server, unsigned since, unsigned length)
{
    rawsession raw(server);
    auto t0 = benchclock::now();
    raw.ask("plchangesposid " + std::to_string(since) + " 0:" + std::to_string(length));
    return msince(t0);
}

/* --- the plug-in through its descriptor -------------------------------- */

/* A player's edits come apart: the worker is back in its idle wait, done
   with the last one, before the next. */
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

/* From the edit returning to the queue of its version swapped in; the
   version before the edit in since. */
template <class editfn> double timeedit(mpd_connection *c, editfn edit, unsigned &since)
{
    settle();
    since = queueversion(c);
    edit();
    auto t0 = benchclock::now();
    waitswapped(queueversion(c));
    return msince(t0);
}

/* The same for an edit after which the plug-in must list the queue whole:
   its cached version is forgotten under connlock in the same step, so the
   refresh that the edit sets off finds none. */
template <class editfn> double timefulledit(mpd_connection *c, editfn edit)
{
    settle();
    melodeck::takelock(melodeck::connlock);
    edit();
    auto t0 = benchclock::now();
    melodeck::connection.queueversion = 0;
    melodeck::droplock(melodeck::connlock);
    waitswapped(queueversion(c));
    return msince(t0);
}

void check(bool ok, mpd_connection *c, const char *what)
{
    if (!ok) fail(what, c);
}

void benchedits(const mpdserver &server, unsigned entries, int rounds)
{
    mpd_connection *c = dial(server);
    auto t0 = benchclock::now();
    melodeck::plugin *p = startplugin(server, &quiethost);
    double atconnect = msince(t0);
    if (cachedlength() != (int)entries) fail("the plug-in's queue is short");

    struct edit {
        const char *name;
        std::function<void()> run;
        std::vector<double> plugin, server;
    } edits[] = {
        {"one song appended", [&] { check(mpd_run_add(c, "03-third.flac"), c, "add"); }, {}, {}},
        {"the first entry deleted", [&] { check(mpd_run_delete(c, 0), c, "delete"); }, {}, {}},
        {"the last entry moved to the front", [&] { check(mpd_run_move(c, entries - 1, 0), c, "move"); }, {}, {}},
        {"shuffle", [&] { check(mpd_run_shuffle(c), c, "shuffle"); }, {}, {}},
    };
    /* interleaved, so that a slow moment of the machine touches all alike;
       the direct reload looks at the run flag under the plug-in's cmdlock */
    std::vector<double> full, reload, reloadcpu, pairs, raw;
    for (int r = 0; r < rounds; r++) {
        for (edit &e : edits) {
            unsigned since;
            e.plugin.push_back(timeedit(c, e.run, since));
            e.server.push_back(rawchanges(server, since, entries));
        }
        full.push_back(timefulledit(c, [&] { check(mpd_run_swap(c, 0, 1), c, "swap"); }));
        settle();
        double cpu;
        reload.push_back(timereload(c, entries, &cpu));
        reloadcpu.push_back(cpu);
        pairs.push_back(recvpairs(c, entries));
        raw.push_back(rawranges(server, entries));
    }
    if (cachedlength() != (int)entries) fail("the plug-in's queue lost entries");
    p->deinit();
    mpd_connection_free(c);

    spread f = spreadof(full);
    printf("\nQueue of %u entries: another client's edit, from its return to the new queue swapped in (%d rounds)\n\n",
           entries, rounds);
    printf("| Edit | median ms | min ms | max ms | median / full reload | server alone: its change list raw, median ms |\n"
           "|---|---|---|---|---|---|\n");
    printf("| full reload (cached version forgotten), a swap of two | %.2f | %.2f | %.2f | 1 | |\n", f.median, f.min,
           f.max);
    for (const edit &e : edits) {
        spread s = spreadof(e.plugin), raw = spreadof(e.server);
        printf("| %s | %.2f | %.2f | %.2f | %.4f | %.2f |\n", e.name, s.median, s.min, s.max, s.median / f.median,
               raw.median);
    }
    spread a = spreadof(reload), b = spreadof(raw);
    printf("\nFull reload of %u entries (%d rounds, interleaved with the edits)\n\n", entries, rounds);
    printf("| Way | median ms | min ms | max ms | median / server alone |\n|---|---|---|---|---|\n");
    printf("| the plug-in's refresh, cached version forgotten (the row above) | %.1f | %.1f | %.1f | %.2f |\n",
           f.median, f.min, f.max, f.median / b.median);
    printf("| `mpdqueuereload` called directly (ranges of %u, %u in flight) | %.1f | %.1f | %.1f | %.2f |\n",
           melodeck::QUEUE_BATCH, melodeck::PIPELINE_DEPTH, a.median, a.min, a.max, a.median / b.median);
    spread cpu = spreadof(reloadcpu), lines = spreadof(pairs);
    printf("| its thread's CPU time | %.1f | %.1f | %.1f | %.2f |\n", cpu.median, cpu.min, cpu.max,
           cpu.median / b.median);
    printf("| the same listing's lines read with `mpd_recv_pair` alone, one range per request | %.1f | %.1f | %.1f | %.2f |\n",
           lines.median, lines.min, lines.max, lines.median / b.median);
    printf("| the first reload, from \"connect\" to the queue swapped in (once) | %.1f | | | %.2f |\n", atconnect,
           atconnect / b.median);
    printf("| server alone: the same listing raw, read unparsed | %.1f | %.1f | %.1f | 1 |\n", b.median, b.min, b.max);
}

/* --- the first reload, round by round ---------------------------------- */

/* mpc playlist, the whole process, its output read to the end. */
double mpcplaylist(const mpdserver &server, unsigned entries)
{
    auto t0 = benchclock::now();
    testsupport::runresult r = testsupport::runprogram(
        {"mpc", "-h", "127.0.0.1", "-p", std::to_string(server.port()), "playlist"});
    double ms = msince(t0);
    if (r.status != 0 || (unsigned)std::count(r.out.begin(), r.out.end(), '\n') != entries) fail("mpc playlist");
    return ms;
}

/* From "connect" to the queue of entries swapped in: the first reload of a
   connection, with its tag set; the plug-in started for it and ended
   after. */
double firstreload(const mpdserver &server, unsigned entries)
{
    melodeck::plugin *p = init(&quiethost);
    std::string value = server.connectvalue();
    auto t0 = benchclock::now();
    p->setparam("connect", value.c_str());
    waitswapped(0);
    double ms = msince(t0);
    if (cachedlength() != (int)entries) fail("the plug-in's queue is short");
    p->deinit();
    return ms;
}

void benchfirstreload(const mpdserver &server, const char *library, unsigned entries, int rounds)
{
    std::vector<double> first, raw, onebyone, mpc;
    for (int r = 0; r < rounds; r++) {
        /* mpd lists slower for a while after the 25 MB answer of mpc's:
           the plug-in and the raw send take turns right after it */
        if (r % 2 == 0) first.push_back(firstreload(server, entries));
        raw.push_back(rawranges(server, entries));
        if (r % 2 == 1) first.push_back(firstreload(server, entries));
        onebyone.push_back(rawrangesonebyone(server, entries));
        mpc.push_back(mpcplaylist(server, entries));
    }
    spread f = spreadof(first), a = spreadof(raw), o = spreadof(onebyone), m = spreadof(mpc);
    printf("\nFirst reload of %u entries, %s (%d rounds, interleaved)\n\n", entries, library, rounds);
    printf("| Way | median ms | min ms | max ms | median / server alone | median / `mpc playlist` |\n"
           "|---|---|---|---|---|---|\n");
    printf("| the plug-in: \"connect\" → the queue swapped in | %.1f | %.1f | %.1f | %.2f | %.2f |\n", f.median, f.min,
           f.max, f.median / a.median, f.median / m.median);
    printf("| server alone: the same listing raw (the six tags, %u ranges in flight), read unparsed | %.1f | %.1f | "
           "%.1f | 1 | %.2f |\n",
           melodeck::PIPELINE_DEPTH, a.median, a.min, a.max, a.median / m.median);
    printf("| server alone: every tag, one range per request, read unparsed | %.1f | %.1f | %.1f | %.2f | %.2f |\n",
           o.median, o.min, o.max, o.median / a.median, o.median / m.median);
    printf("| `mpc playlist`, the whole process | %.1f | %.1f | %.1f | %.2f | 1 |\n", m.median, m.min, m.max,
           m.median / a.median);
}

/* --- the listing's size ------------------------------------------------ */

/* Bytes the plug-in's connection received from "connect" to the queue of
   entries swapped in, qfmt set to format first (empty: the default): the
   greeting, the status and the outputs beside the first reload's
   listing, which is nearly all of it. */
unsigned long long firstreloadbytes(const mpdserver &server, unsigned entries, const char *format)
{
    melodeck::plugin *p = init(&quiethost);
    p->setparam("qfmt", format);
    std::string value = server.connectvalue();
    p->setparam("connect", value.c_str());
    waitswapped(0);
    if (cachedlength() != (int)entries) fail("the plug-in's queue is short");
    melodeck::takelock(melodeck::connlock);
    int fd = melodeck::connection.conn ? mpd_connection_get_fd(melodeck::connection.conn) : -1;
    melodeck::droplock(melodeck::connlock);
    unsigned long long bytes = fd >= 0 ? tcpreceived(fd) : 0;
    /* the setting outlives deinit: the default again for what comes after */
    p->setparam("qfmt", "");
    p->deinit();
    if (bytes == 0) fail("the kernel tells no byte count");
    return bytes;
}

/* The same listing with every tag: the ranges one at a time, read
   unparsed. */
unsigned long long everytagbytes(const mpdserver &server, unsigned length)
{
    rawsession raw(server);
    unsigned long long before = raw.received();
    for (unsigned start = 0; start < length; start += melodeck::QUEUE_BATCH) raw.ask(rangeof(start, length));
    return raw.received() - before;
}

void benchlistingsize(const mpdserver &server, const char *library, unsigned entries)
{
    struct row {
        const char *what;
        const char *qfmt;
    } rows[] = {
        {"the default formats", ""},
        {"qfmt with the date, `%d %A - %T`", "%d %A - %T"},
        {"qfmt with the four tags more, `%d %B %D %C %A - %T`", "%d %B %D %C %A - %T"},
    };
    printf("\nListing size, %u entries, %s: bytes the plug-in's connection received from \"connect\" to the queue "
           "swapped in (the kernel's count)\n\n",
           entries, library);
    printf("| Formats | bytes | bytes per entry |\n|---|---|---|\n");
    for (const row &r : rows) {
        unsigned long long bytes = firstreloadbytes(server, entries, r.qfmt);
        printf("| %s | %llu | %.1f |\n", r.what, bytes, (double)bytes / entries);
    }
    unsigned long long all = everytagbytes(server, entries);
    printf("| beside it: every tag, the server's raw listing | %llu | %.1f |\n", all, (double)all / entries);
}

/* --- memory: one process per figure ------------------------------------ */

/* Runs measure in a child process of its own, so that no heap of an earlier
   part counts; its answer in bytes per entry. */
template <class measurefn> double inchild(measurefn measure)
{
    int fds[2];
    if (pipe(fds) != 0) fail("pipe");
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        double perentry = measure();
        if (write(fds[1], &perentry, sizeof perentry) != sizeof perentry) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double perentry = -1;
    if (read(fds[0], &perentry, sizeof perentry) != sizeof perentry) fail("the measuring child failed");
    close(fds[0]);
    int st;
    waitpid(child, &st, 0);
    return perentry;
}

/* Bytes per entry the process grew by since before, once the plug-in has
   the queue of the server's version swapped in; the plug-in ends. */
double grownperentry(mpd_connection *c, melodeck::plugin *p, long before, unsigned entries)
{
    waitswapped(queueversion(c));
    if (cachedlength() != (int)entries) fail("the plug-in's queue is short");
    long after = vmrsskb();
    p->deinit();
    mpd_connection_free(c);
    return (after - before) * 1024.0 / entries;
}

/* The plug-in connected to an empty queue, then another client fills it:
   the refreshes follow it with their change lists. */
double memoryfilledwhileconnected(const mpdserver &server, unsigned entries)
{
    mpd_connection *c = dial(server);
    check(mpd_run_clear(c), c, "clear");
    melodeck::plugin *p = startplugin(server, &quiethost);
    long before = vmrsskb();
    appendsongs(c, entries);
    return grownperentry(c, p, before, entries);
}

/* The plug-in connects to the full queue: one full reload. */
double memoryloadedatconnect(const mpdserver &server, unsigned entries)
{
    mpd_connection *c = dial(server);
    check(mpd_run_clear(c), c, "clear");
    appendsongs(c, entries);
    melodeck::plugin *p = init(&quiethost);
    long before = vmrsskb();
    std::string value = server.connectvalue();
    p->setparam("connect", value.c_str());
    return grownperentry(c, p, before, entries);
}

/* What a whole library song object costs, as the queue held them before:
   the same ranges received with mpd_recv_song. */
double memorylibrarysongs(const mpdserver &server, unsigned entries)
{
    mpd_connection *c = dial(server);
    check(mpd_run_clear(c), c, "clear");
    appendsongs(c, entries);
    std::vector<mpd_song *> songs;
    songs.reserve(entries);
    long before = vmrsskb();
    for (unsigned start = 0; start < entries; start += melodeck::QUEUE_BATCH) {
        mpd_send_list_queue_range_meta(c, start, std::min(entries, start + melodeck::QUEUE_BATCH));
        while (mpd_song *s = mpd_recv_song(c)) songs.push_back(s);
        if (!mpd_response_finish(c)) fail("listing", c);
    }
    long after = vmrsskb();
    if (songs.size() != entries) fail("short listing");
    for (mpd_song *s : songs) mpd_song_free(s);
    mpd_connection_free(c);
    return (after - before) * 1024.0 / entries;
}

void benchmemory(const mpdserver &server, unsigned entries)
{
    double filled = inchild([&] { return memoryfilledwhileconnected(server, entries); });
    double atconnect = inchild([&] { return memoryloadedatconnect(server, entries); });
    double library = inchild([&] { return memorylibrarysongs(server, entries); });
    printf("\nResident memory per cached entry, %u entries (VmRSS growth from the empty to the full queue / entries; "
           "%zu-bit build)\n\n",
           entries, sizeof(void *) * 8);
    printf("| Queue | bytes per entry |\n|---|---|\n");
    printf("| filled by another client while connected (change lists) | %.0f |\n", filled);
    printf("| loaded whole at connect | %.0f |\n", atconnect);
    printf("| beside it: the same songs as library song objects (`mpd_recv_song`, the queue's entries before) | %.0f |\n",
           library);
}

}

int main(int argc, char **argv)
{
    unsigned entries = 100000;
    int rounds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--entries") == 0) entries = (unsigned)atoi(argv[i + 1]);
        if (strcmp(argv[i], "--rounds") == 0) rounds = atoi(argv[i + 1]);
    }
    mpdserveroptions o;
    o.queue.clear();
    o.maxqueuelength = (int)entries * 2;
    /* mpc lists the queue in one answer, 25 MB of the tagged songs at
       100,000 entries, past the default 8 MB that would cut it */
    o.maxoutputkb = 262144;
    mpdserver server(o);
    benchmemory(server, entries);
    fillqueue(server, entries);
    benchlistingsize(server, "the test songs (up to 9 tags)", entries);
    benchfirstreload(server, "the test songs (up to 9 tags)", entries, rounds);
    benchedits(server, entries, rounds);

    mpdserveroptions t = o;
    t.library = "tagged";
    mpdserver tagged(t);
    std::vector<std::string> songs;
    for (int n = 1; n <= 5; n++) songs.push_back("0" + std::to_string(n) + "-tagged.flac");
    fillqueue(tagged, entries, songs);
    benchlistingsize(tagged, "songs of 20 tags each", entries);
    benchfirstreload(tagged, "songs of 20 tags each", entries, rounds);
    return 0;
}
