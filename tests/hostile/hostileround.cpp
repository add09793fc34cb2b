#include "hostileround.h"

#include "reliability/reliabilitycheck.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <thread>

using namespace testsupport;

namespace hostile {

namespace {

/* How long the round gives the connect to end: the client's time-out
   (5 s, for a greeting that never ends, during which deinit waits: a
   known limit) and slack.  A connect still under way then is past its
   greeting, reading an answer that never ends (a status without end, or
   dripped), which deinit must still cut short. */
enum { CONNECT_WAIT_MS = 7000 };

/* How long the round lets each half of the script run before it goes
   on: a sane server has answered all of it in a few milliseconds; a
   hostile one may hold the thread in a read until its time-out, which
   deinit cuts short.  Not a wait for anything in particular: whatever the
   thread is doing then, what is checked must hold. */
enum { HALF_MS = 800 };

/* The queue entries looked at. */
enum { ENTRIES_LOOKED_AT = 64 };

struct step {
    bool query;
    const char *name, *value;
};

/* The player's commands and queries, typed one after the other as fast as
   the game can: every request the plug-in makes, and reads of the cache
   between them.  In two halves, each within the 32 commands the plug-in
   keeps pending, the second typed once the first has run (or the time
   given to it passed); the last step of each is the marker of its end. */
const step FIRSTHALF[] = {
    {false, "vol", "40"},          {false, "play", "2"},
    {true, "queue", "get 0"},      {false, "next", ""},
    {false, "seek", "50"},         {true, "cp", ""},
    {false, "pause", ""},          {false, "pause", "0"},
    {false, "prev", ""},           {false, "xfade", "3"},
    {true, "queue", "length"},     {false, "queue", "add rock"},
    {false, "queue", "find title"}, {false, "queue", "ls"},
    {false, "queue", "ls extra/"}, {false, "queue", "artists"},
    {false, "queue", "albums"},    {true, "outputs", ""},
    {false, "queue", "albums Plain Band"}, {false, "queue", "playlists"},
    {false, "queue", "more"},      {false, "queue", "albums #1"},
    {false, "queue", "add artist:Plain Band"}, {false, "queue", "playlist mix"},
    {false, "single", "oneshot"},  {false, "random", "1"},
};
const step SECONDHALF[] = {
    {false, "queue", "show 2"},    {false, "queue", "del 1"},
    {false, "queue", "del 2-3"},   {false, "queue", "move 0 2"},
    {true, "output", "1"},         {false, "queue", "insert pop"},
    {false, "queue", "searchplay title"}, {false, "outputs", ""},
    {false, "output", "1 1"},      {false, "update", ""},
    {true, "update", ""},          {false, "queue", "save mix"},
    {false, "queue", "load mix"},  {false, "queue", "save mix replace"},
    {false, "queue", "addto mix"}, {false, "queue", "rename mix mix2"},
    {false, "queue", "rm mix2"},
    {false, "queue", "shuffle"},   {false, "cp", ""},
    {false, "mute", ""},           {false, "repeat", "1"},
    /* last: it drops every command queued before it ran */
    {false, "stop", ""},
};
struct half {
    const step *steps;
    size_t count;
    const char *marker;
};
const half SCRIPT[] = {{FIRSTHALF, sizeof FIRSTHALF / sizeof FIRSTHALF[0], "random \"1\""},
                       {SECONDHALF, sizeof SECONDHALF / sizeof SECONDHALF[0], "stop"}};

long long nowms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/* Waits until cond holds or ms passed; whether it held. */
template <typename F> bool within(int ms, F cond)
{
    long long end = nowms() + ms;
    for (;;) {
        if (cond()) return true;
        if (nowms() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/* What a file name keeps through the plug-in's conversion into the game's
   character set: its printable ASCII bytes but for '?', which may stand
   for a character that did not convert. */
std::string skeleton(const std::string &text)
{
    std::string out;
    for (char ch : text)
        if (ch > 0x20 && ch < 0x7F && ch != '?') out += ch;
    return out;
}

/* What the peer sent and made, noted on its thread, read on the round's;
   the lock guards the world too. */
struct served {
    std::mutex lock;
    std::vector<std::string> files; /* skeletons, cut */
    int made = 0;                   /* answers made hostile */
    std::vector<int> counts;        /* per answered word */

    void notefiles(const std::string &text)
    {
        size_t at = 0;
        while ((at = text.find("file: ", at)) != std::string::npos) {
            if (at == 0 || text[at - 1] == '\n') {
                size_t end = text.find('\n', at);
                std::string value = text.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
                files.push_back(skeleton(value.substr(0, 600)));
            }
            at += 6;
        }
    }
    bool sent(const std::string &file)
    {
        std::string s = skeleton(file);
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string &f : files)
            if (f.compare(0, s.size(), s) == 0) return true;
        return false;
    }
};

/* The peer's answers: the world's, made hostile where the plan says. */
void playworld(scriptedpeer &peer, const roundplan &plan, std::shared_ptr<world> w, std::shared_ptr<served> s)
{
    peer.answerpromptly();
    const std::vector<std::string> &words = answeredwords();
    s->counts.assign(words.size(), 0);
    for (size_t k = 0; k < words.size(); k++) {
        peer.answerwith(words[k], [&plan, w, s, k](const std::string &line) {
            peeranswer a;
            int count;
            {
                std::lock_guard<std::mutex> hold(s->lock);
                a.text = w->answer(line);
                count = ++s->counts[k];
            }
            for (const mutation &m : plan.mutations) {
                if (m.target != answeredwords()[k] || (m.occurrence != 0 && m.occurrence != count)) continue;
                /* the answer's own chance: the same answer whatever came
                   before it */
                chance c(plan.seed * 1000003u + k * 7919u + (uint64_t)count);
                a = makehostile(m, line, a.text, c);
                fprintf(stderr, "hostile: %s #%d, %s: %s", line.c_str(), count, faultclasses()[m.fault].name,
                        shown(a.text).c_str());
                if (a.repeat) fprintf(stderr, " then %ld x %s", a.repeat, shown(a.piece, 80).c_str());
                if (!a.tail.empty()) fprintf(stderr, " then %s", shown(a.tail, 80).c_str());
                if (a.dripms) fprintf(stderr, " (a byte every %d ms)", a.dripms);
                if (a.after != peeranswer::SERVE)
                    fprintf(stderr, a.after == peeranswer::CLOSE ? " (closed)" : " (stops reading)");
                fprintf(stderr, "\n");
                std::lock_guard<std::mutex> hold(s->lock);
                s->made++;
                break;
            }
            std::lock_guard<std::mutex> hold(s->lock);
            s->notefiles(a.text);
            s->notefiles(a.piece);
            s->notefiles(a.tail);
            return a;
        });
    }
}

std::string linefaults(const testhost &host)
{
    for (const consoleline &line : host.lines()) {
        std::string fault = linefault(line);
        if (!fault.empty()) return "console line \"" + shown(line.text, 300) + "\": " + fault;
    }
    return "";
}

/* The file of queue entry i as the cache shows it; false when there is
   none (the queue changed meanwhile). */
bool entryfile(testhost &host, int i, std::string &file)
{
    std::string text = host.getparam("queue", "get " + std::to_string(i) + " F<%f>");
    if (text.compare(0, 2, "F<") != 0) return false;
    file = text.substr(2);
    if (!file.empty() && file.back() == '>') file.pop_back();
    return true;
}

/* Up to n entries of the cache from entry first on (round the queue)
   that each must be of a file the server sent: empty, or what is not. */
std::string checkentries(testhost &host, served &s, int first, int n)
{
    int length = atoi(host.getparam("queue", "length").c_str());
    if (length > ENTRIES_LOOKED_AT) length = ENTRIES_LOOKED_AT;
    for (int k = 0; k < n && k < length; k++) {
        int i = (first + k) % length;
        std::string file;
        if (entryfile(host, i, file) && !s.sent(file))
            return "queue entry " + std::to_string(i) + " \"" + shown(file) + "\" is of no file the server sent";
    }
    return "";
}

std::string timeddeinit(testhost &host)
{
    long long start = nowms();
    host.deinit();
    long long took = nowms() - start;
    fprintf(stderr, "round: deinit took %lld ms\n", took);
    if (took > DEINIT_LIMIT_MS) return "deinit took " + std::to_string(took) + " ms";
    return linefaults(host);
}

/* A typed disconnect, connected or with a connect under way: done within
   DEINIT_LIMIT_MS, the one line, whatever the thread was reading.  Typed
   again while the plug-in's list of pending commands is full; unless
   strict, one never taken then leaves the round to deinit. */
std::string disconnected(testhost &host, bool strict)
{
    if (host.getparam("disconnect") == "1") return linefaults(host);
    size_t from = host.linecount();
    long long start = nowms();
    bool taken = false, done = within(DEINIT_LIMIT_MS, [&] {
        if (!taken) taken = host.setparam("disconnect") == 1;
        return taken && host.hasline("melodeck: disconnected from mpd", from);
    });
    long long took = nowms() - start;
    fprintf(stderr, "round: the typed disconnect %s after %lld ms\n",
            done ? "done" : taken ? "not done" : "not taken (the pending commands full)", took);
    if (!taken && !strict) return timeddeinit(host);
    if (!done) return std::string("a typed disconnect ") + (taken ? "not done" : "not taken") + " within " +
                      std::to_string(DEINIT_LIMIT_MS) + " ms";
    std::vector<std::string> after = host.texts(from);
    for (const std::string &t : after)
        if (t.find("mpd command error") != std::string::npos)
            return "an error line after the typed disconnect: " + shown(t, 300);
    return linefaults(host);
}

std::string hostilephase(testhost &host, const roundplan &plan)
{
    auto w = std::make_shared<world>(plan.sane);
    auto s = std::make_shared<served>();
    scriptedpeer peer(plan.greeting);
    if (plan.storm) peer.answer("idle", "changed: playlist\nchanged: player\nchanged: mixer\nchanged: options\nOK\n");
    playworld(peer, plan, w, s);

    long long begun = nowms();
    if (!host.init()) return "init failed";
    if (host.setparam("connect", peer.connectvalue()) != 1) return "connect refused";
    bool connected = false;
    bool ended = within(CONNECT_WAIT_MS, [&] {
        connected = host.hasline("melodeck: successfully connected to mpd");
        return connected || host.hasline("melodeck: connection to mpd");
    });
    fprintf(stderr, "round: %s at %lld ms\n",
            connected ? "connected" : ended ? "the connect failed" : "the connect still under way", nowms() - begun);

    for (const half &h : SCRIPT) {
        size_t sentbefore = peer.received().size();
        for (size_t i = 0; i + 1 < h.count; i++) {
            if (h.steps[i].query)
                host.getparam(h.steps[i].name, h.steps[i].value);
            else
                host.setparam(h.steps[i].name, h.steps[i].value);
        }
        /* The marker, typed again while the commands pending (the
           refreshes behind them too) fill the plug-in's list. */
        const step &last = h.steps[h.count - 1];
        bool marked = false;
        int looked = 0;
        std::string fault;
        bool settled = within(HALF_MS, [&] {
            /* the cache as the game reads it meanwhile, a few entries a look */
            fault = checkentries(host, *s, looked, 8);
            looked += 8;
            if (!fault.empty()) return true;
            if (!connected || host.hasline("melodeck: disconnected from mpd")) return true;
            if (!marked) marked = host.setparam(last.name, last.value) == 1;
            std::vector<std::string> lines = peer.received();
            for (size_t i = sentbefore; i < lines.size(); i++)
                if (lines[i] == h.marker) return true;
            return false;
        });
        fprintf(stderr, "round: the script's %s half %s at %lld ms\n", &h == SCRIPT ? "first" : "second",
                settled ? "ran" : "still ran when looked at", nowms() - begun);
        if (!fault.empty()) return fault;
    }
    std::string told;
    for (const std::string &line : peer.received())
        if (told.size() < 8000) told += " | " + shown(line, 60);
    fprintf(stderr, "round: the peer was sent%s\n", told.c_str());

    std::string fault = checkentries(host, *s, 0, ENTRIES_LOOKED_AT);
    if (fault.empty()) fault = linefaults(host);
    if (!fault.empty()) return fault;
    int made;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        made = s->made;
    }
    if (made == 0 && !plan.storm && plan.greeting == "OK MPD 0.23.0\n") {
        if (!connected) return "a sane server, and yet the connect failed";
        for (const consoleline &line : host.lines())
            if (line.text.find("mpd command error") != std::string::npos ||
                line.text.find("disconnected from mpd") != std::string::npos)
                return "a sane server, and yet: " + shown(line.text, 300);
        /* and the cache comes to hold the server's queue exactly */
        std::vector<std::string> cached, server;
        bool same = waituntil([&] {
            {
                std::lock_guard<std::mutex> hold(s->lock);
                server = worldfiles(w->now());
            }
            cached.clear();
            int length = atoi(host.getparam("queue", "length").c_str());
            for (int i = 0; i < length; i++) {
                std::string file;
                if (entryfile(host, i, file)) cached.push_back(file);
            }
            return cached == server;
        });
        if (!same) {
            std::string a, b;
            for (const std::string &f : cached) a += " " + f;
            for (const std::string &f : server) b += " " + f;
            return "a sane server, and yet the cached queue is" + a + ", the server's" + b;
        }
    }

    if (plan.typeddisconnect) return disconnected(host, plan.strictdisconnect);
    return timeddeinit(host);
}

/* A new lifetime of the plug-in as the round left it, against a sane
   peer: connected, the queue refreshed and exactly the peer's. */
std::string sanephase(testhost &host, const roundplan &plan)
{
    chance c(plan.seed + 1);
    auto w = std::make_shared<world>(makeworld(c, 10));
    w->switchat = 1 << 30;
    auto s = std::make_shared<served>();
    roundplan sane;
    sane.seed = plan.seed;
    sane.sane = *w;
    scriptedpeer peer;
    playworld(peer, sane, w, s);
    host.clearlines();
    if (!host.running() && !host.init()) return "init after the round failed";
    if (!host.connect(peer.connectvalue())) return "no connect to a sane server after the round";
    int length = (int)w->before.songs.size();
    if (!host.waitrefreshed(50, length)) return "no refresh from a sane server after the round";
    std::vector<std::string> files = worldfiles(w->before);
    for (int i = 0; i < length; i++) {
        std::string file;
        if (!entryfile(host, i, file) || file != files[i])
            return "after the round, queue entry " + std::to_string(i) + " of a sane server is \"" + shown(file) +
                   "\", not " + files[i];
    }
    std::string fault = timeddeinit(host);
    for (const consoleline &line : host.lines())
        if (line.text.find("mpd command error") != std::string::npos)
            return "a sane server after the round, and yet: " + shown(line.text, 300);
    return fault;
}

}

std::string runround(const roundplan &plan, testhost &host)
{
    fprintf(stderr, "round: %s\n", plan.describe().c_str());
    std::string fault = hostilephase(host, plan);
    if (getenv("MELODECK_HOSTILE_VERBOSE")) fprintf(stderr, "round: transcript\n%s", host.transcript().c_str());
    if (fault.empty()) fault = sanephase(host, plan);
    if (!fault.empty() || getenv("MELODECK_HOSTILE_VERBOSE"))
        fprintf(stderr, "round: transcript\n%s", host.transcript().c_str());
    if (host.running()) host.deinit();
    return fault;
}

}
