/* The game thread hammering the plug-in while the server's queue and song
   keep changing under it: a million mixed calls. */
#include "reliabilitycheck.h"
#include "support/connectserver.h"
#include "support/mpdserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdlib.h>
#include <thread>

using namespace testsupport;

namespace {

enum callkind { QUERY, SHOW, COMMAND };

struct loadcall {
    callkind kind; /* getparam, setparam that shows, setparam that queues */
    const char *name;
    const char *value;
};

/* Queries, displays and player commands in the mix a player might make,
   minus "stop" and "disconnect", which would end the run early. */
const loadcall calls[] = {
    {QUERY, "connect", ""},      {QUERY, "disconnect", ""},     {QUERY, "cpfmt", ""},
    {QUERY, "verbose", ""},      {QUERY, "play", ""},           {QUERY, "pause", ""},
    {QUERY, "stop", ""},         {QUERY, "xfade", ""},          {QUERY, "consume", ""},
    {QUERY, "random", ""},       {QUERY, "repeat", ""},         {QUERY, "single", ""},
    {QUERY, "cp", ""},           {QUERY, "cp", "%A|%T|%e|%t|%p|%s|%b|%v"},
    {QUERY, "vol", ""},          {QUERY, "mute", ""},           {QUERY, "next", ""},
    {QUERY, "queue", "busy"},    {QUERY, "queue", "curpos"},    {QUERY, "queue", "length"},
    {QUERY, "queue", "get 0"},   {QUERY, "queue", "get 7 %A - %T"}, {QUERY, "queue", "get 99999"},
    {QUERY, "nonsense", ""},     {SHOW, "vol", ""},             {SHOW, "xfade", ""},
    {SHOW, "queue", "length"},   {SHOW, "queue", "get 3"},      {SHOW, "queue", "busy"},
    {SHOW, "cp", ""},            {SHOW, "random", ""},          {SHOW, "verbose", ""},
    {SHOW, "nonsense", "x"},     {COMMAND, "vol", "40"},        {COMMAND, "volp", ""},
    {COMMAND, "volm", ""},       {COMMAND, "mute", ""},         {COMMAND, "xfade", "2"},
    {COMMAND, "random", "1"},    {COMMAND, "random", "0"},      {COMMAND, "repeat", "1"},
    {COMMAND, "consume", "0"},   {COMMAND, "single", "0"},      {COMMAND, "next", ""},
    {COMMAND, "prev", ""},       {COMMAND, "play", "2"},        {COMMAND, "play", ""},
    {COMMAND, "pause", ""},      {COMMAND, "seek", "50"},
};

long callcount()
{
    const char *n = getenv("MELODECK_LOAD_CALLS");
    return n ? atol(n) : 1000000;
}

}

TEST(load, millionmixedcallswhileanotherclientchangesthequeue)
{
    mpdserveroptions options;
    std::vector<std::string> queue;
    for (int i = 0; i < 20; i++)
        for (const std::string &song : mpdserveroptions::testsongs()) queue.push_back(song);
    options.queue = queue;
    mpdserver server(options);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    ASSERT_EQ(host.setparam("play", ""), 1);

    /* The other client: next song, a song added, a song removed, over and
       over until the game thread is done. */
    std::atomic<bool> done(false);
    std::thread other([&] {
        int status;
        while (!done) {
            server.mpc({"next"}, &status);
            server.mpc({"add", "02-second.flac"}, &status);
            server.mpc({"del", "1"}, &status);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    const long total = callcount();
    const size_t ncalls = sizeof calls / sizeof calls[0];
    long accepted = 0, refused = 0, reconnects = 0, disconnects = 0;
    /* Why each connection went: only a server too slow to answer within
       the time-out may cost it (this mpd stalls now and then under such a
       storm of song changes, also for mpc alone). */
    std::vector<std::string> losses;
    /* The processing thread's error line before a disconnect says why it
       went; a refused request prints one too, and keeps the connection.
       The game thread's own lines (its replies, and "cp", which goes
       through conprintsafe too) may come between the two, so the last
       error line is the one that counts. */
    std::string before;
    auto note = [&](const consoleline &line) {
        if (line.text == "melodeck: disconnected from mpd") {
            disconnects++;
            losses.push_back(before);
            before.clear();
        } else if (line.text.compare(0, 29, "melodeck: mpd command error (") == 0) {
            before = line.text;
        }
    };
    unsigned seed = 12345;
    for (long i = 0; i < total; i++) {
        seed = seed * 1103515245u + 12345u;
        const loadcall &c = calls[(seed >> 8) % ncalls];
        if (c.kind == QUERY) {
            std::string answer = host.getparam(c.name, c.value);
            ASSERT_LT(answer.size(), 260u);
        } else if (c.kind == COMMAND) {
            /* A refusal by the full queue says nothing. */
            size_t before = host.linecount();
            int r = host.setparam(c.name, c.value);
            (r ? accepted : refused)++;
            /* A refusal by the full queue says nothing; the only other
               refusal here is the one of a connection that went. */
            if (!r && host.linecount() != before) {
                std::vector<consoleline> lines = host.lines();
                for (size_t k = before; k < lines.size(); k++) {
                    if (!lines[k].safe) {
                        ASSERT_EQ(lines[k].text, "melodeck: error: not connected") << c.name;
                    }
                }
            }
        } else {
            host.setparam(c.name, c.value);
        }
        /* Neither another client's edits under a reload nor a refused
           request cost the connection; a server too slow for the time-out
           does, and the player would connect again, as this run does. */
        if (i % 1000 == 0 && host.getparam("disconnect") == "1") {
            reconnects++;
            host.setparam("connect", server.connectvalue().c_str());
        }
        if (i % 20000 == 0 || i == total - 1) {
            for (const consoleline &line : host.lines()) {
                std::string fault = linefault(line);
                ASSERT_EQ(fault, "") << line.text;
                note(line);
            }
            host.clearlines();
        }
    }
    done = true;
    other.join();
    for (const consoleline &line : host.lines())
        note(line);
    for (const std::string &loss : losses) EXPECT_NE(loss.find("(Timeout)"), std::string::npos) << loss;
    if (host.getparam("disconnect") == "1") connecthost(host, server.connectvalue());

    /* Once the churn stops, the cached queue is the server's (the test
       songs' lengths tell them apart). */
    std::string want = server.mpc({"-f", "%time%", "playlist"});
    bool same = false;
    std::string have;
    for (int tries = 0; tries < 400 && !same; tries++) {
        if (host.getparam("queue", "busy") == "0") {
            have.clear();
            int n = atoi(host.getparam("queue", "length").c_str());
            for (int i = 0; i < n; i++) have += host.getparam("queue", ("get " + std::to_string(i) + " %t").c_str()) + "\n";
            same = have == want;
        }
        if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(same) << "plug-in (length " << host.getparam("queue", "length") << ", busy "
                      << host.getparam("queue", "busy") << ", connected " << host.getparam("connect") << "):\n"
                      << have << "server:\n" << want;

    /* Still connected and still obeying: the queue drains, a new volume is
       accepted and reaches the server. */
    if (host.getparam("disconnect") == "1") {
        ASSERT_TRUE(host.connect(server.connectvalue()));
    }
    EXPECT_GT(accepted, 0);
    ASSERT_TRUE(waituntil([&] { return host.setparam("vol", "37") == 1; })) << host.transcript();
    EXPECT_TRUE(waituntil([&] { return server.mpcline({"volume"}).find("37%") != std::string::npos; }))
        << server.mpcline({"volume"});
    RecordProperty("calls", std::to_string(total));
    RecordProperty("commands_accepted", std::to_string(accepted));
    RecordProperty("commands_refused", std::to_string(refused));
    RecordProperty("reconnects", std::to_string(reconnects));
    RecordProperty("disconnects", std::to_string(disconnects));
    printf("load: %ld calls, %ld commands accepted, %ld refused, %ld disconnects, %ld reconnects\n", total,
           accepted, refused, disconnects, reconnects);
}
