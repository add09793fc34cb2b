/* The worker against a real mpd on loopback: queue reload, command latency
 * and the game thread's longest call.  A plain program printing tables;
 * every figure of a table comes from the same run and the same server.
 *
 *   worker_bench [--reloads N] [--commands N] [--stallseconds S]
 */
#include "benchhost.h"
#include "benchsummary.h"
#include "shell/locks.h"
#include "shell/state.h"
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"

#include <mpd/async.h>
#include <mpd/client.h>

#include <SDL/SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;
using namespace benchsupport;

const char benchsupport::benchname[] = "worker_bench";

namespace {

enum { QUEUE_LENGTH = 10000 };

/* --- queue reload ------------------------------------------------------ */

double timeperentry(mpd_connection *c, unsigned length)
{
    std::vector<mpd_song *> got;
    got.reserve(length);
    auto t0 = benchclock::now();
    for (unsigned pos = 0; pos < length; pos++) got.push_back(mpd_run_get_queue_song_pos(c, pos));
    double ms = msince(t0);
    for (mpd_song *s : got) {
        if (!s) exit(1);
        mpd_song_free(s);
    }
    return ms;
}

/* Range listings of 1000 as the plug-in sends them, received with the
   library's own mpd_recv_song, which converts every Last-Modified date. */
double timerecvsong(mpd_connection *c, unsigned length)
{
    std::vector<mpd_song *> got;
    got.reserve(length);
    auto t0 = benchclock::now();
    for (unsigned start = 0; start < length; start += 1000) {
        mpd_send_list_queue_range_meta(c, start, start + 1000);
        while (mpd_song *s = mpd_recv_song(c)) got.push_back(s);
        mpd_response_finish(c);
    }
    double ms = msince(t0);
    for (mpd_song *s : got) mpd_song_free(s);
    if (got.size() != length) exit(1);
    return ms;
}

double timempc(const mpdserver &server, unsigned length)
{
    auto t0 = benchclock::now();
    std::string out = server.mpc({"playlist"});
    double ms = msince(t0);
    if (std::count(out.begin(), out.end(), '\n') != (long)length) {
        fprintf(stderr, "worker_bench: mpc playlist gave %ld lines\n", (long)std::count(out.begin(), out.end(), '\n'));
        exit(1);
    }
    return ms;
}

/* The server's side alone: "playlistinfo" over a raw socket, read to its
   closing OK without parsing. */
/* A plain TCP connection to the server; -1 when none was had. */
int dialserver(const mpdserver &server)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port());
    if (connect(s, (struct sockaddr *)&a, sizeof a) == 0) return s;
    close(s);
    return -1;
}

double timeserver(const mpdserver &server)
{
    int s = dialserver(server);
    if (s < 0) exit(1);
    std::string got;
    char buf[1 << 16];
    while (got.find('\n') == std::string::npos) {
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) exit(1);
        got.append(buf, n);
    }
    got.clear();
    auto t0 = benchclock::now();
    send(s, "playlistinfo\n", 13, MSG_NOSIGNAL);
    for (;;) {
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) exit(1);
        got.append(buf, n);
        if (got.size() >= 4 && got.compare(got.size() - 4, 4, "\nOK\n") == 0) break;
    }
    double ms = msince(t0);
    close(s);
    return ms;
}

void benchreload(const mpdserver &server, unsigned length, int rounds)
{
    fillqueue(server, length);
    /* mpdqueuereload looks at the run flag under cmdlock */
    melodeck::cmdlock = SDL_CreateMutex();
    melodeck::processcommands = true;
    mpd_connection *c = openmpd(server);

    std::vector<double> plugin, perentry, recvsong, mpc, raw;
    /* interleaved, so that a slow moment of the machine touches all alike */
    for (int r = 0; r < rounds; r++) {
        plugin.push_back(timereload(c, length));
        recvsong.push_back(timerecvsong(c, length));
        mpc.push_back(timempc(server, length));
        raw.push_back(timeserver(server));
        if (r < 5) perentry.push_back(timeperentry(c, length));
    }
    mpd_connection_free(c);
    SDL_DestroyMutex(melodeck::cmdlock);
    melodeck::cmdlock = 0;

    printf("\nQueue reload, %u entries (%d rounds; one-per-entry: %d rounds)\n\n", length, rounds,
           (int)perentry.size());
    printf("| Way | median ms | min ms | max ms |\n|---|---|---|---|\n");
    struct row {
        const char *name;
        std::vector<double> *v;
    } rows[] = {
        {"plug-in reload (`mpdqueuereload`)", &plugin},
        {"ranges of 1000 received with `mpd_recv_song`", &recvsong},
        {"one `mpd_run_get_queue_song_pos` per entry", &perentry},
        {"`mpc playlist` (process included)", &mpc},
        {"server alone: raw `playlistinfo`, read unparsed", &raw},
    };
    for (const row &r : rows) {
        summary s = summarize(*r.v);
        printf("| %s | %.1f | %.1f | %.1f |\n", r.name, s.median, s.min, s.max);
    }
}

/* --- the plug-in through its descriptor -------------------------------- */

/* The watcher into "idle player" with nothing pending: a change left over
   from the last command (a song change can report the player twice) would
   end the idle at once and be taken for the next one. */
void watchplayer(mpd_connection *watcher)
{
    for (;;) {
        mpd_send_idle_mask(watcher, MPD_IDLE_PLAYER);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        struct pollfd fd = {mpd_connection_get_fd(watcher), POLLIN, 0};
        if (poll(&fd, 1, 0) == 0) return;
        mpd_recv_idle(watcher, false);
    }
}

/* Time from the start of the request to the server reporting the player
   change to a second client waiting in idle mode. */
template <class request> double latency(mpd_connection *watcher, std::mt19937 &rng, request ask)
{
    /* let the worker settle into its idle wait, as between a player's key
       presses */
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 8000));
    watchplayer(watcher);
    auto t0 = ask();
    enum mpd_idle got = mpd_recv_idle(watcher, false);
    double ms = msince(t0);
    if (!(got & MPD_IDLE_PLAYER)) {
        fprintf(stderr, "worker_bench: no player change seen (%d: %s)\n", (int)got,
                mpd_connection_get_error_message(watcher));
        exit(1);
    }
    return ms;
}

/* The plug-in's "next" and a direct one by turns, so that both ways see
   the same machine; the plug-in stays connected throughout and refreshes
   after the direct ones too, as after its own. */
void benchlatency(const mpdserver &server, int n)
{
    server.setqueue(mpdserveroptions::testsongs());
    server.mpc({"repeat", "on"});
    server.mpc({"play"});

    melodeck::plugin *p = startplugin(server);
    mpd_connection *direct = openmpd(server);
    mpd_connection *watcher = openmpd(server);
    std::mt19937 rng(7);
    std::vector<double> viaplugin, viadirect;
    for (int i = 0; i < n; i++) {
        viaplugin.push_back(latency(watcher, rng, [&] {
            if (p->setparam("next", "") != 1) fprintf(stderr, "worker_bench: next refused\n");
            return benchclock::now(); /* from setparam's return */
        }));
        viadirect.push_back(latency(watcher, rng, [&] {
            auto t0 = benchclock::now();
            mpd_run_next(direct);
            return t0;
        }));
    }
    mpd_connection_free(watcher);
    mpd_connection_free(direct);
    p->deinit();

    printf("\nCommand latency, \"next\" until a second client's idle reports the player (%d commands each, by turns)\n\n",
           n);
    printf("| Way | median ms | p99 ms | max ms |\n|---|---|---|---|\n");
    summary a = summarize(viaplugin), b = summarize(viadirect);
    printf("| `setparam(\"next\")` returned → idle event | %.3f | %.3f | %.3f |\n", a.median, a.p99, a.max);
    printf("| `mpd_run_next` called → idle event | %.3f | %.3f | %.3f |\n", b.median, b.p99, b.max);
    printf("| plug-in / direct | %.3f | %.3f | |\n", a.median / b.median, a.p99 / b.p99);
}

/* The game thread's calls while the worker reloads a 10,000-entry queue
   again and again (another client keeps changing the queue) and changes
   the volume: the longest single call. */
void benchstall(const mpdserver &server, double seconds)
{
    fillqueue(server, QUEUE_LENGTH);
    melodeck::plugin *p = startplugin(server);

    std::atomic<bool> done(false);
    std::atomic<int> changes(0);
    std::thread changer([&] {
        mpd_connection *c = openmpd(server);
        while (!done) {
            /* a new queue version each time; length stays */
            mpd_run_swap(c, 0, 1);
            changes++;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        mpd_connection_free(c);
    });

    const char *sets[][2] = {{"vol", "40"}, {"vol", "60"}, {"volp", ""}, {"volm", ""}, {"vol", ""}, {"xfade", ""}};
    const char *gets[][2] = {{"vol", ""},          {"play", ""},           {"queue", "busy"},
                             {"queue", "curpos"}, {"queue", "length"},    {"cp", ""},
                             {"queue", "get 5000"}, {"connect", ""}};
    const int NGETS = sizeof gets / sizeof gets[0];
    std::vector<double> calls;
    int busyseen = 0;
    auto t0 = benchclock::now();
    for (unsigned i = 0; msince(t0) < seconds * 1000; i++) {
        auto c0 = benchclock::now();
        if (i % 2) {
            const char **s = sets[(i / 2) % 6];
            p->setparam(s[0], s[1]);
        } else {
            const char **g = gets[(i / 2) % NGETS];
            p->getparam(g[0], g[1]);
            if (strcmp(g[1], "busy") == 0 && lastresult == "1") busyseen++;
        }
        calls.push_back(msince(c0));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    changer.join();
    p->deinit();

    summary s = summarize(calls);
    std::sort(calls.begin(), calls.end());
    double p999 = calls[(size_t)(calls.size() * 0.999)];
    printf("\nGame-thread stall, %.0f s of setparam/getparam (vol, volp, volm, xfade, play, cp, queue "
           "busy/curpos/length/get, connect) while %d queue changes made the worker reload %d entries\n\n",
           seconds, (int)changes, QUEUE_LENGTH);
    printf("| calls | reload seen under way (queue busy = 1) | median ms | p99.9 ms | max ms |\n|---|---|---|---|---|\n");
    printf("| %zu | %d | %.4f | %.4f | %.4f |\n", calls.size(), busyseen, s.median, p999, s.max);
}

/* deinit while the worker waits on a server: one that holds its listing
   (silent; the read would wait for the 5000 ms time-out), one that sends
   the first range and holds the second while two more are asked for
   behind it, and one that trickles a song every 10 ms of a queue of
   100,000 (no time-out ever). */
void benchdeinit(int rounds)
{
    enum serving { HOLD, HOLDSECOND, TRICKLE };
    struct way {
        const char *name;
        serving serve;
    } ways[] = {{"server holds its `playlistinfo` answer", HOLD},
                {"server sends the first range, holds the second, two more in flight", HOLDSECOND},
                {"server trickles a song every 10 ms, 100,000 announced", TRICKLE}};
    std::string firstrange;
    for (int i = 0; i < 1000; i++) firstrange += "file: s" + std::to_string(i) + ".flac\nTime: 1\n";
    firstrange += "OK\n";
    printf("\n`deinit` during a queue reload (%d rounds each)\n\n", rounds);
    printf("| Server | median ms | max ms |\n|---|---|---|\n");
    for (const way &w : ways) {
        std::vector<double> v;
        for (int r = 0; r < rounds; r++) {
            testsupport::scriptedpeer peer;
            peer.answer("status", testsupport::scriptedpeer::statusreply("playlist: 2\nplaylistlength: 100000\n"));
            if (w.serve == TRICKLE)
                peer.trickle("playlistinfo", "file: s.flac\nTime: 1\n", 10);
            if (w.serve == HOLDSECOND) peer.answer("playlistinfo \"0:1000\"", firstrange);
            if (w.serve != TRICKLE) peer.hang("playlistinfo");
            melodeck::plugin *p = init(&host);
            std::string value = peer.connectvalue();
            p->setparam("connect", value.c_str());
            /* the fourth range goes out once the first is read */
            const char *waiting = w.serve == HOLDSECOND ? "playlistinfo \"3000:4000\"" : "playlistinfo";
            peer.waitfor([&](const testsupport::peerlog &log) {
                for (const std::string &line : log.lines)
                    if (line.compare(0, strlen(waiting), waiting) == 0) return true;
                return false;
            });
            auto t0 = benchclock::now();
            p->deinit();
            v.push_back(msince(t0));
        }
        summary s = summarize(v);
        printf("| %s | %.3f | %.3f |\n", w.name, s.median, s.max);
    }
}

/* The pause before the i-th of n changes: the changes fall evenly over
   the idle second that the last one's refresh began. */
void pausebeforechange(int i, int n)
{
    std::this_thread::sleep_for(std::chrono::microseconds((long)((i + 0.5) * 1000000.0 / n)));
}

/* How the bare client of barenews writes its command list. */
enum listwrite {
    LIST_AT_ONCE, /* every line in one write, as the plug-in's refresh */
    LIST_LIBRARY, /* libmpdclient's command list, whose first line goes out alone */
};

/* The status and the current song in one write through libmpdclient's
   asynchronous layer, the answer read to its end. */
void askatonce(mpd_connection *client)
{
    mpd_async *async = mpd_connection_get_async(client);
    for (const char *command : {"command_list_ok_begin", "status", "currentsong", "command_list_end"})
        mpd_async_send_command(async, command, (const char *)0);
    while (mpd_async_events(async) & MPD_ASYNC_EVENT_WRITE) mpd_async_io(async, MPD_ASYNC_EVENT_WRITE);
    for (;;) {
        if (char *line = mpd_async_recv_line(async)) {
            if (strcmp(line, "OK") == 0) return;
            if (strncmp(line, "ACK", 3) == 0) break;
            continue;
        }
        pollfd in = {mpd_async_get_fd(async), POLLIN, 0};
        if (poll(&in, 1, 5000) <= 0 || !mpd_async_io(async, MPD_ASYNC_EVENT_READ)) break;
    }
    fprintf(stderr, "worker_bench: no status and song\n");
    exit(1);
}

void asklibrary(mpd_connection *client)
{
    mpd_command_list_begin(client, true);
    mpd_send_status(client);
    mpd_send_current_song(client);
    mpd_command_list_end(client);
    mpd_status *status = mpd_recv_status(client);
    mpd_response_next(client);
    mpd_song *song = mpd_recv_song(client);
    if (!status || !song || !mpd_response_finish(client)) {
        fprintf(stderr, "worker_bench: no status and song (%s)\n", mpd_connection_get_error_message(client));
        exit(1);
    }
    mpd_status_free(status);
    mpd_song_free(song);
}

/* A client of libmpdclient's own doing what the plug-in's refresh does
   when idle reports the player: the status and the current song in one
   command list, both answers read.  It waits on a thread of its own, as
   the plug-in's processing thread does, beside the watcher; its answer's
   time after the watcher's event, change by change. */
std::vector<double> barenews(mpd_connection *client, mpd_connection *other, mpd_connection *watcher, int n,
                             listwrite how)
{
    std::vector<double> gap;
    for (int i = 0; i < n; i++) {
        /* In idle mode through the pause, as the plug-in is: a thread woken
           after a long sleep, whose wake-up the figure includes. */
        watchplayer(client);
        benchclock::time_point answered;
        std::thread bare([&] {
            mpd_recv_idle(client, false);
            if (how == LIST_AT_ONCE)
                askatonce(client);
            else
                asklibrary(client);
            answered = benchclock::now();
        });
        pausebeforechange(i, n);
        watchplayer(watcher);
        auto t0 = benchclock::now();
        mpd_run_next(other);
        mpd_recv_idle(watcher, false);
        double seen = msince(t0);
        bare.join();
        gap.push_back(std::chrono::duration<double, std::milli>(answered - t0).count() - seen);
    }
    return gap;
}

/* Another client's next, at moments spread evenly over the plug-in's idle
   second (each change's refresh starts a new one), until the plug-in
   announces the new song; beside it a watcher connection waiting in idle
   mode for the same changes.  The announcement's time after the
   watcher's, change by change; both times added to viaplugin and
   viawatcher. */
std::vector<double> pluginnews(mpd_connection *other, mpd_connection *watcher, int n, std::vector<double> &viaplugin,
                               std::vector<double> &viawatcher)
{
    std::vector<double> gap;
    for (int i = 0; i < n; i++) {
        pausebeforechange(i, n);
        watchplayer(watcher);
        size_t from = notedcount();
        auto t0 = benchclock::now();
        mpd_run_next(other);
        mpd_recv_idle(watcher, false);
        viawatcher.push_back(msince(t0));
        auto shown = waitnoted(from, "melodeck");
        viaplugin.push_back(std::chrono::duration<double, std::milli>(shown - t0).count());
        gap.push_back(viaplugin.back() - viawatcher.back());
    }
    return gap;
}

/* The plug-in's news beside a watcher, the plug-in connected first; then
   connected again after the watcher.  Then, the plug-in gone, the bare
   client of barenews in the plug-in's place. */
void benchnews(const mpdserver &server, int n)
{
    server.setqueue(mpdserveroptions::testsongs());
    server.mpc({"repeat", "on"});
    server.mpc({"play"});
    melodeck::plugin *p = startplugin(server);
    p->setparam("verbose", "1");
    mpd_connection *other = openmpd(server);
    mpd_connection *watcher = openmpd(server);
    std::vector<double> viaplugin, viawatcher;
    std::vector<double> gap = pluginnews(other, watcher, n, viaplugin, viawatcher);
    p->deinit();
    /* mpd tells its clients of a change newest connection first: connected
       after the watcher, the plug-in hears of it first. */
    p = startplugin(server);
    p->setparam("verbose", "1");
    std::vector<double> firstviaplugin, firstviawatcher;
    std::vector<double> pluginfirst = pluginnews(other, watcher, n, firstviaplugin, firstviawatcher);
    p->deinit();

    /* Connected before the other two, as the plug-in was first, the
       client hears of a change last, as the plug-in did: the server's part
       of the plug-in's figure.  Then one connected after them, which hears
       of it first. */
    mpd_connection *client = openmpd(server);
    mpd_connection_free(watcher);
    mpd_connection_free(other);
    other = openmpd(server);
    watcher = openmpd(server);
    std::vector<double> heardlast = barenews(client, other, watcher, n, LIST_AT_ONCE);
    std::vector<double> librarylast = barenews(client, other, watcher, n, LIST_LIBRARY);
    mpd_connection_free(client);
    client = openmpd(server);
    std::vector<double> heardfirst = barenews(client, other, watcher, n, LIST_AT_ONCE);
    mpd_connection_free(client);
    mpd_connection_free(watcher);
    mpd_connection_free(other);

    printf("\nNews: another client's \"next\" until it is seen (%d changes, spread over the idle second)\n\n", n);
    printf("| Who | median ms | p99 ms | max ms |\n|---|---|---|---|\n");
    summary a = summarize(viaplugin), b = summarize(viawatcher), c = summarize(gap);
    summary d = summarize(heardlast), e = summarize(librarylast), f = summarize(heardfirst);
    printf("| plug-in: the announcement (verbose 1) | %.3f | %.3f | %.3f |\n", a.median, a.p99, a.max);
    printf("| watcher connection in `idle player` | %.3f | %.3f | %.3f |\n", b.median, b.p99, b.max);
    printf("| the announcement after the watcher, change by change | %.3f | %.3f | %.3f |\n", c.median, c.p99,
           c.max);
    summary g = summarize(pluginfirst);
    printf("| the same, the plug-in connected again after the watcher | %.3f | %.3f | %.3f |\n", g.median, g.p99,
           g.max);
    printf("| then, the plug-in gone: a client's status and current song in one list written at once, as the "
           "plug-in's, connected before the watcher, answered after it | %.3f | %.3f | %.3f |\n",
           d.median, d.p99, d.max);
    printf("| the same through libmpdclient's command list, whose first line goes out alone | %.3f | %.3f | %.3f |\n",
           e.median, e.p99, e.max);
    printf("| the list written at once, the client connected after the watcher | %.3f | %.3f | %.3f |\n", f.median,
           f.p99, f.max);
}

/* reconnect 1: the server killed, then started again on its port; from the
   moment the port accepts again until the plug-in says it is connected. */
void benchreconnect(int rounds)
{
    mpdserveroptions o;
    mpdserver server(o);
    melodeck::plugin *p = startplugin(server);
    p->setparam("reconnect", "1");
    std::vector<double> back;
    for (int r = 0; r < rounds; r++) {
        size_t from = notedcount();
        server.kill9();
        waitnoted(from, "disconnected from mpd");
        from = notedcount();
        std::atomic<bool> up(false);
        benchclock::time_point upat;
        std::thread probe([&] {
            while (!up) {
                int s = dialserver(server);
                if (s >= 0) {
                    upat = benchclock::now();
                    up = true;
                    close(s);
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            }
        });
        server.restart();
        probe.join();
        auto connected = waitnoted(from, "successfully connected");
        back.push_back(std::chrono::duration<double, std::milli>(connected - upat).count());
    }
    p->deinit();
    summary s = summarize(back);
    printf("\nServer back → connected again, reconnect 1 (%d restarts)\n\n", rounds);
    printf("| median ms | min ms | max ms |\n|---|---|---|\n");
    printf("| %.1f | %.1f | %.1f |\n", s.median, s.min, s.max);
}

}

int main(int argc, char **argv)
{
    int reloads = 20, commands = 300, changes = 40;
    double stallseconds = 10;
    std::string only; /* the parts to run, by name, comma-separated; all when empty */
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--reloads") == 0) reloads = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--commands") == 0) commands = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--changes") == 0) changes = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--stallseconds") == 0) stallseconds = atof(argv[i + 1]);
        if (strcmp(argv[i], "--only") == 0) only = "," + std::string(argv[i + 1]) + ",";
    }
    auto runs = [&](const char *part) { return only.empty() || only.find("," + std::string(part) + ",") != std::string::npos; };
    mpdserveroptions o;
    o.queue.clear();
    mpdserver server(o);
    if (runs("reload")) {
        benchreload(server, QUEUE_LENGTH, reloads);
        benchreload(server, 300, reloads);
    }
    if (runs("latency")) benchlatency(server, commands);
    if (runs("stall")) benchstall(server, stallseconds);
    if (runs("deinit")) benchdeinit(20);
    if (runs("news")) benchnews(server, changes);
    if (runs("reconnect")) benchreconnect(10);
    return 0;
}
