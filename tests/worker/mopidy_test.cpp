/* The plug-in against Mopidy, a music server of its own that speaks MPD's
   protocol 0.19: what the player does works there too, or fails with the
   server's refusal and keeps the connection, and the cached queue is the
   server's through another client's edits.  One Mopidy serves every test
   here (it takes seconds to start); each test starts from the same queue,
   stopped, every mode off. */
#include "peerreplies.h"
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>
#include <mpd/client.h>

#include <stdio.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

/* Songs whose tags the game's character set holds whole. */
const std::vector<std::string> QUEUE = {"01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac",
                                        "extra/06-sixth.flac"};

/* UTF-8 into the game's 8-bit set, for the texts of these songs. */
std::string latin1(const std::string &utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); i++) {
        unsigned char c = (unsigned char)utf8[i];
        if (c >= 0xC0 && i + 1 < utf8.size()) {
            out += (char)(((c & 0x1F) << 6) | ((unsigned char)utf8[++i] & 0x3F));
        } else {
            out += (char)c;
        }
    }
    return out;
}

/* The server's queue as the plug-in shows it with "%T", from mpc (whose
   %time% Mopidy leaves empty; Mopidy titles a song without tags after its
   file). */
std::vector<std::string> serverqueue(const mpdserver &server)
{
    std::vector<std::string> out;
    std::stringstream lines(server.mpc({"-f", "[%title%]", "playlist"}));
    std::string line;
    while (std::getline(lines, line)) out.push_back(line.empty() ? "unknown title" : latin1(line));
    return out;
}

std::vector<std::string> cachedqueue(testhost &host)
{
    std::vector<std::string> out;
    int n = std::stoi(host.getparam("queue", "length"));
    for (int i = 0; i < n; i++) out.push_back(host.getparam("queue", "get " + std::to_string(i) + " %T"));
    return out;
}

/* Waits until the cached queue is the server's, entry by entry, and not
   reloading. */
::testing::AssertionResult followsserver(testhost &host, const mpdserver &server)
{
    std::vector<std::string> want, got;
    if (waituntil([&] {
            want = serverqueue(server);
            got = cachedqueue(host);
            return got == want && host.getparam("queue", "busy") == "0";
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cached " << ::testing::PrintToString(got) << " server "
                                         << ::testing::PrintToString(want);
}

/* The server's queue version, which every change of the queue raises. */
unsigned queueversion(const mpdserver &server)
{
    mpd_connection *c = mpd_connection_new("127.0.0.1", server.port(), 5000);
    mpd_status *status = c ? mpd_run_status(c) : nullptr;
    unsigned version = status ? mpd_status_get_queue_version(status) : 0;
    if (status) mpd_status_free(status);
    if (c) mpd_connection_free(c);
    return version;
}

/* Still connected, and nothing failed on the way. */
::testing::AssertionResult keptconnection(testhost &host)
{
    if (host.getparam("connect") != "1") return ::testing::AssertionFailure() << "not connected";
    for (const std::string &t : host.texts())
        if (t.find("disconnected from mpd") != std::string::npos || t.find("mpd command error") != std::string::npos)
            return ::testing::AssertionFailure() << t;
    return ::testing::AssertionSuccess();
}

class mopidy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mpdserveroptions o;
        o.program = PROGRAM_MOPIDY;
        o.queue = QUEUE;
        server = new mpdserver(o);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        mpdserver &s = *server;
        s.mpc({"stop"});
        for (const char *mode : {"random", "repeat", "single", "consume"}) s.mpc({mode, "off"});
        s.mpc({"volume", "50"});
        s.setqueue(QUEUE);
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectserver(host, s));
    }
    /* The shared server outlives the test: its log goes with the test's
       failure here. */
    void TearDown() override {
        if (!HasFailure()) return;
        std::string l = server->log();
        if (l.size() > 4000) l = l.substr(l.size() - 4000);
        fprintf(stderr, "--- Mopidy's log ---\n%s--- end of Mopidy's log ---\n", l.c_str());
    }

    static mpdserver *server;
    testhost host;
};

mpdserver *mopidy::server = nullptr;

}

/* Connected, the cached queue is the server's; another client's edits
   (an add, the first deleted, a move, a swap, a clear and a refill) each
   show in it, entry by entry, the connection kept throughout. */
TEST_F(mopidy, followsanotherclientsedits)
{
    mpdserver &s = *server;
    ASSERT_TRUE(followsserver(host, s));
    EXPECT_EQ(host.getparam("queue", "get 0 %A - %T [%t]"), "Foo - Bar [3:00]");
    EXPECT_EQ(host.getparam("queue", "get 4 %A - %T [%t]"), "\xD6konom - Sechs [0:40]");
    mpd_connection *other = mpd_connection_new("127.0.0.1", s.port(), 5000);
    ASSERT_EQ(mpd_connection_get_error(other), MPD_ERROR_SUCCESS);
    struct edit {
        const char *what;
        std::function<void()> make;
    } edits[] = {
        {"an add", [&] { s.mpc({"add", s.songuri("extra/07-seventh.flac")}); }},
        {"the first deleted", [&] { s.mpc({"del", "1"}); }},
        {"a move", [&] { s.mpc({"move", "1", "4"}); }},
        {"a swap", [&] { EXPECT_TRUE(mpd_run_swap(other, 0, 3)) << mpd_connection_get_error_message(other); }},
        {"a clear", [&] { s.mpc({"clear"}); }},
        {"a refill", [&] { s.setqueue(QUEUE); }},
    };
    for (const edit &e : edits) {
        SCOPED_TRACE(e.what);
        std::vector<std::string> before = serverqueue(s);
        e.make();
        ASSERT_NE(serverqueue(s), before);
        EXPECT_TRUE(followsserver(host, s));
        EXPECT_TRUE(keptconnection(host));
    }
    mpd_connection_free(other);
}

/* Play, next, pause, the volume and a mode reach the server; crossfade,
   which Mopidy does not have, is refused with its own text, and the
   connection stays for what comes next. */
TEST_F(mopidy, playercommandsandarefusedcrossfade)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("play"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcstate(s) == "playing" && mpcposition(s) == 0; }));
    EXPECT_EQ(host.setparam("next"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcposition(s) == 1; }));
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "1"; }));
    EXPECT_EQ(host.setparam("pause"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcstate(s) == "paused"; }));
    EXPECT_EQ(host.setparam("vol", "30"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(s) == 30; }));
    EXPECT_EQ(host.setparam("random", "1"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcmode(s, "random") == "on"; }));
    EXPECT_TRUE(waituntil([&] { return host.getparam("random") == "1"; }));
    EXPECT_TRUE(keptconnection(host));

    EXPECT_EQ(host.setparam("xfade", "5"), 1);
    EXPECT_TRUE(host.waitline(errorline(12, "Not implemented")));
    EXPECT_EQ(host.setparam("vol", "40"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcvolume(s) == 40 && host.getparam("vol") == "40"; }));
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
    EXPECT_EQ(host.count(errorline(12, "Not implemented")), 1);
}

/* The plug-in's own queue edits: a song added by its URI and by a search,
   deletes, a move, a shuffle, a save, the saved playlists, a load and a
   clear, each saying what it did; after each the cached queue is the
   server's. */
TEST_F(mopidy, thequeuesubcommands)
{
    mpdserver &s = *server;
    struct step {
        const char *command;
        std::string line; /* waited for; empty: none */
        bool edits;       /* changes the queue */
    } steps[] = {
        {"add local:track:extra/07-seventh.flac", "added 1 song", true},
        {"add \xD6konom", "added 2 songs", true},
        {"del 0", "deleted 1 song", true},
        {"move 0 3", "moved 0 to 3", true},
        {"del 1-2", "deleted 2 songs", true},
        {"shuffle", "shuffled 5 songs", true},
        {"save melodeckmix", "saved melodeckmix", false},
        {"playlists", "melodeckmix", false},
        {"clear", "cleared 5 songs", true},
        {"load melodeckmix", "added 5 songs", true},
    };
    for (const step &st : steps) {
        SCOPED_TRACE(st.command);
        size_t from = host.linecount();
        unsigned version = queueversion(s);
        EXPECT_EQ(host.setparam("queue", st.command), 1);
        if (!st.line.empty()) {
            EXPECT_TRUE(host.waitline(st.line, from)) << host.transcript();
        }
        /* done by the server before the cache is compared with it */
        if (st.edits) {
            EXPECT_TRUE(waituntil([&] { return queueversion(s) != version; }));
        }
        EXPECT_TRUE(followsserver(host, s));
        EXPECT_TRUE(keptconnection(host));
    }
    EXPECT_EQ(host.getparam("queue", "length"), "5");
    s.mpc({"rm", "melodeckmix"});
}

/* The rest of what the player can ask for, in one run: each request either
   works or is refused with the server's own text, and the connection
   stays for the next.  A search of the cache that finds nothing follows
   each one, so that its line says the request before it has been
   answered. */
TEST_F(mopidy, everyotherrequestworksorisrefusedandkeepstheconnection)
{
    mpdserver &s = *server;
    const char FENCE[] = "melodeck: no songs found for #fence#";
    struct request {
        const char *name;
        const char *value;
    } requests[] = {
        {"play", "1"},        {"seek", "50"},          {"seek", "+5"},          {"seek", "0:10"},
        {"prev", ""},         {"volp", ""},            {"volm", ""},            {"vol", "+5"},
        {"mute", ""},         {"mute", ""},            {"pause", "1"},          {"pause", "0"},
        {"consume", "on"},    {"consume", "off"},      {"repeat", "on"},        {"repeat", "off"},
        {"single", "on"},     {"single", "off"},       {"random", "off"},       {"queue", "ls"},
        {"queue", "ls extra"}, {"queue", "ls nowhere"}, {"queue", "artists"},   {"queue", "albums"},
        {"queue", "albums Foo"}, {"queue", "more"},    {"queue", "show"},       {"queue", "show 1"},
        {"queue", "move 0 1"}, {"queue", "del 3-4"},   {"queue", "insert \xD6konom"}, {"queue", "searchplay Bar"},
        {"queue", "rm nosuchlist"}, {"outputs", ""},   {"update", ""},
    };
    for (const request &r : requests) {
        std::string what = std::string(r.name) + " " + r.value;
        SCOPED_TRACE(what);
        size_t from = host.linecount();
        ASSERT_EQ(host.setparam(r.name, r.value), 1) << host.transcript();
        ASSERT_EQ(host.setparam("queue", "find #fence#"), 1) << host.transcript();
        ASSERT_TRUE(host.waitline(FENCE, from)) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), "1");
        for (const std::string &t : host.texts(from)) {
            EXPECT_EQ(t.find("disconnected from mpd"), std::string::npos) << t;
            /* a refusal names the request's own code and the server's text */
            if (t.find("mpd command error") != std::string::npos) {
                EXPECT_EQ(t.rfind("melodeck: mpd command error (cmd: ", 0), 0u) << t;
            }
        }
    }
    /* A stop drops what is queued behind it when it runs: the view of
       the queue waits for the stop to be seen. */
    EXPECT_EQ(host.setparam("stop"), 1);
    EXPECT_TRUE(waituntil([&] { return mpcstate(s) == "stopped" && host.getparam("stop") == "1"; }));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "show"), 1);
    EXPECT_TRUE(host.waitline(plugintext("stopped"), from)) << host.transcript();
    EXPECT_TRUE(followsserver(host, s));
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}

/* A seek to or past the end of the song ends it as the song's own end
   would, without an error: the next song; after the last one, the stop. */
TEST_F(mopidy, seektoorpasttheendplaysthenextsong)
{
    mpdserver &s = *server;
    struct endcase {
        int pos;
        const char *value;
        const char *state;
        int then;
    } cases[] = {
        {1, "100", "playing", 2},
        {1, "+1000", "playing", 2},
        {1, "2:00:00", "playing", 2},
        {4, "100", "stopped", -1},
    };
    for (const endcase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(host.setparam("play", std::to_string(c.pos)), 1);
        EXPECT_TRUE(waituntil([&] { return mpcstate(s) == "playing" && mpcposition(s) == c.pos; }));
        EXPECT_EQ(host.setparam("seek", c.value), 1);
        EXPECT_TRUE(waituntil([&] { return mpcstate(s) == c.state && mpcposition(s) == c.then; }))
            << mpcstate(s) << " " << mpcposition(s);
        /* a search of the cache after the seek: its line says that the
           seek has been answered */
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("queue", "find #fence#"), 1);
        EXPECT_TRUE(host.waitline("no songs found for #fence#", from));
        EXPECT_TRUE(keptconnection(host));
    }
}

/* A pause that changes the state announces the song; "pause 0" while
   playing and "pause 1" while paused say nothing.  Two searches of the
   cache behind each: the second one's line comes after the refresh
   queued behind the pause. */
TEST_F(mopidy, apausethatchangesnothingsaysnothing)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("cpfmt", "%s%T"), 1);
    EXPECT_EQ(host.setparam("verbose", "1"), 1);
    EXPECT_EQ(host.setparam("play", "1"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("play") == "1" && host.getparam("queue", "curpos") == "1"; }));
    struct pausecase {
        const char *value;
        const char *state;
        std::vector<std::string> lines;
    } cases[] = {
        {"0", "playing", {}},
        {"1", "paused", {plugintext("(paused) J\xF3ga")}},
        {"1", "paused", {}},
        {"0", "playing", {plugintext("J\xF3ga")}},
    };
    const std::string FENCE = plugintext("no songs found for #fence#");
    for (const pausecase &c : cases) {
        SCOPED_TRACE(std::string("pause ") + c.value);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("pause", c.value), 1);
        for (int i = 0; i < 2; i++) {
            size_t at = host.linecount();
            EXPECT_EQ(host.setparam("queue", "find #fence#"), 1);
            EXPECT_TRUE(host.waitline(FENCE, at));
        }
        std::vector<std::string> lines;
        for (const std::string &t : host.texts(from))
            if (t != FENCE) lines.push_back(t);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(mpcstate(s), c.state);
        EXPECT_TRUE(keptconnection(host));
    }
}

/* The songs of one tag added and inserted: Mopidy's own search of a tag
   (case ignored; Mopidy matches the starts of words, where mpd finds the
   text anywhere) and its exact one. */
TEST_F(mopidy, addsthesongsofonetag)
{
    mpdserver &s = *server;
    struct step {
        const char *command;
        const char *line;
        int length; /* the queue's after it */
    } steps[] = {
        {"add album:EXTRAS", "added 2 songs", 7},
        {"add artist=Foo", "added 1 song", 8},
        {"add artist=foo", "no songs found for artist=foo", 8},
        {"add date:1996", "added 3 songs", 11},
        {"add albumartist:various", "added 2 songs", 13},
        {"add composer:HILDUR", "added 1 song", 14},
        {"add title=Hopp\xEDpolla", "added 1 song", 15},
        {"add genre:nothing", "no songs found for genre:nothing", 15},
    };
    for (const step &st : steps) {
        SCOPED_TRACE(st.command);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("queue", st.command), 1);
        EXPECT_TRUE(host.waitline(plugintext(st.line), from)) << host.transcript();
        EXPECT_TRUE(waituntil([&] { return serverqueue(s).size() == (size_t)st.length; }));
        EXPECT_TRUE(followsserver(host, s));
        EXPECT_TRUE(keptconnection(host));
    }
    std::vector<std::string> titles = serverqueue(s);
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 5, titles.begin() + 8),
              (std::vector<std::string>{"Sechs", "Sieben", "Bar"}));

    s.setqueue(QUEUE);
    s.mpc({"play", "2"});
    ASSERT_TRUE(waituntil([&] { return mpcstate(s) == "playing"; }));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "insert album=Extras"), 1);
    EXPECT_TRUE(host.waitline(plugintext("added 2 songs"), from)) << host.transcript();
    EXPECT_TRUE(waituntil([&] { return serverqueue(s).size() == 7; }));
    titles = serverqueue(s);
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 1, titles.begin() + 4),
              (std::vector<std::string>{"J\xF3ga", "Sechs", "Sieben"}));
    EXPECT_TRUE(followsserver(host, s));
    EXPECT_TRUE(keptconnection(host));
}

/* Mopidy has no one-shot modes: each refused with its own words, the
   connection and the mode kept; the status line from what it reports. */
TEST_F(mopidy, oneshotmodesrefusedandthestatusline)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.setparam("single", "1"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("single") == "1"; }));
    EXPECT_EQ(host.setparam("single", "oneshot"), 1);
    EXPECT_TRUE(host.waitline(errorline(16, "incorrect arguments"))) << host.transcript();
    EXPECT_EQ(host.setparam("consume", "oneshot"), 1);
    EXPECT_TRUE(host.waitline(errorline(13, "incorrect arguments"))) << host.transcript();
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(mpcmode(s, "single"), "on");
    EXPECT_EQ(host.setparam("play", "1"), 1);
    EXPECT_TRUE(waituntil([&] {
        return host.getparam("status") == "playing 2/5 vol 50% -repeat -random single -consume xfade 0";
    })) << host.getparam("status");
    EXPECT_EQ(host.setparam("single", "0"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("single") == "0"; }));
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}

/* The numbered lists and their picks, and an artist typed as the game
   shows it: its albums as artist and as album artist, found by their
   folded names in what Mopidy lists. */
TEST_F(mopidy, picksbynumberandfindsanartistbyitsfoldedname)
{
    mpdserver &s = *server;
    struct step {
        const char *command;
        std::vector<std::string> lines; /* printed, in order, up to the fence */
        int length;                     /* the queue's after it */
    } steps[] = {
        {"albums okonom", {"1: Extras"}, 5},
        {"albums VARIOUS ARTISTS", {"1: Extras"}, 5},
        {"albums bjork", {"1: Homogenic"}, 5},
        {"add #1", {"added 1 song"}, 6},
        {"albums Nobody", {"no albums found for Nobody"}, 6},
        {"add #1", {"error: no such line 1"}, 6},
    };
    const char FENCE[] = "no songs found for #fence#";
    for (const step &st : steps) {
        SCOPED_TRACE(st.command);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("queue", st.command), 1);
        EXPECT_EQ(host.setparam("queue", "find #fence#"), 1);
        ASSERT_TRUE(host.waitline(plugintext(FENCE), from)) << host.transcript();
        std::vector<std::string> got;
        for (const std::string &t : host.texts(from)) {
            if (t == plugintext(FENCE)) break;
            got.push_back(t.substr(std::string("melodeck: ").size()));
        }
        EXPECT_EQ(got, st.lines) << host.transcript();
        EXPECT_TRUE(waituntil([&] { return serverqueue(s).size() == (size_t)st.length; }));
        EXPECT_TRUE(followsserver(host, s));
    }
    EXPECT_EQ(serverqueue(s).back(), "J\xF3ga");
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* A song started is announced once Mopidy's status shows it: its answer
   to "playid" comes before its status has the song, which named the one
   before.  Each start, by a search of the queue, a position, next or
   prev, announces the song asked for and nothing else. */
TEST_F(mopidy, announcesthesongthatwasasked)
{
    EXPECT_EQ(host.setparam("verbose", "1"), 1);
    EXPECT_EQ(host.setparam("cpfmt", "%T"), 1);
    EXPECT_EQ(host.setparam("play", "0"), 1);
    ASSERT_TRUE(host.waitline(plugintext("Bar")));
    struct start {
        const char *name;
        const char *value;
        const char *title;
    } starts[] = {
        {"queue", "searchplay Hopp", "Hopp\xEDpolla"}, {"queue", "searchplay Sechs", "Sechs"},
        {"queue", "searchplay J\xF3ga", "J\xF3ga"},    {"queue", "searchplay Bar", "Bar"},
        {"play", "2", "Hopp\xEDpolla"},                {"next", "", "04-fourth.flac"},
        {"prev", "", "Hopp\xEDpolla"},                 {"queue", "searchplay Sechs", "Sechs"},
    };
    for (const start &st : starts) {
        SCOPED_TRACE(std::string(st.name) + " " + st.value);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam(st.name, st.value), 1);
        ASSERT_TRUE(host.waitline(plugintext(st.title), from)) << host.transcript();
        /* the first announcement is the song asked for */
        for (const std::string &t : host.texts(from)) {
            if (t.rfind("melodeck: playing ", 0) == 0) continue;
            EXPECT_EQ(t, plugintext(st.title));
            break;
        }
    }
    EXPECT_TRUE(keptconnection(host));
}

/* Mopidy names its songs by URIs, percent-encoded beyond ASCII: "queue
   ls" shows them decoded, and "queue add" takes a name as it is shown. */
TEST(mopidynames, lsshowsnamesdecodedthatqueueaddtakes)
{
    mpdserveroptions o;
    o.program = PROGRAM_MOPIDY;
    o.library = "uris";
    o.queue.clear();
    mpdserver s(o);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, s));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "ls Local media/Tracks"), 1);
    const std::string song = "local:track:01-Canci\xF3n.flac";
    ASSERT_TRUE(host.waitline(song, from)) << host.transcript();
    EXPECT_TRUE(host.waitline("local:track:03-\xC9toile.flac", from)) << host.transcript();
    for (const std::string &t : host.texts(from)) EXPECT_EQ(t.find('%'), std::string::npos) << t;
    from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "add " + song), 1);
    EXPECT_TRUE(host.waitline(plugintext("added 1 song"), from)) << host.transcript();
    EXPECT_EQ(s.mpc({"-f", "%file%", "playlist"}), "local:track:01-Canci%C3%B3n.flac\n");
}

/* The tags players sort by in the formats: Mopidy lists every tag (it has
   no tag set), and the entries keep those a format shows. */
TEST_F(mopidy, theformatsshowthetagsplayerssortby)
{
    mpdserver &s = *server;
    EXPECT_EQ(host.getparam("queue", "get 4 [%d][%B][%D][%C]"), "[][][][]");
    EXPECT_EQ(host.setparam("qfmt", "%P|%d|%B|%D|%C|%T"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "get 1") == "2|1997-09-22|Bj\xF6rk|1|Sj\xF3n|J\xF3ga"; }))
        << host.getparam("queue", "get 1");
    EXPECT_EQ(host.getparam("queue", "get 4"), "5|1996|Various Artists|1||Sechs");
    s.mpc({"add", s.songuri("extra/07-seventh.flac")});
    EXPECT_TRUE(waituntil([&] {
        return host.getparam("queue", "get 5") == "6|1996-11|Various Artists|2|Hildur Gu\xF0nad\xF3ttir|Sieben";
    })) << host.getparam("queue", "get 5");
    EXPECT_EQ(host.setparam("cpfmt", "%P: %T (%d)"), 1);
    EXPECT_EQ(host.setparam("play", "2"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("cp") == "3: Hopp\xEDpolla (2005)"; })) << host.getparam("cp");
    EXPECT_EQ(host.setparam("qfmt", ""), 1);
    EXPECT_EQ(host.setparam("cpfmt", ""), 1);
    EXPECT_TRUE(keptconnection(host));
}

/* A saved playlist looked into, grown by the current song, renamed and
   replaced by a save (Mopidy has no save mode: saved aside, the old one
   removed, the new one renamed). */
TEST_F(mopidy, thesavedplaylistslookedintoandgrown)
{
    mpdserver &s = *server;
    auto waitline = [&](const std::string &text, size_t from) {
        return host.waitline(plugintext(text), from);
    };
    auto run = [&](const std::string &value, const std::string &line) {
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("queue", value), 1) << value;
        EXPECT_TRUE(waitline(line, from)) << value << "\n" << host.transcript();
    };
    EXPECT_EQ(host.setparam("qfmt", "%A - %T"), 1);
    run("save mix", "saved mix");
    run("playlist mix", "5: \xD6konom - Sechs");
    EXPECT_TRUE(host.hasline(plugintext("1: Foo - Bar")));
    run("playlist nosuch", "no such playlist nosuch");
    EXPECT_EQ(host.setparam("play", "2"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("play") == "1" && host.getparam("queue", "curpos") == "2"; }));
    run("addto fresh", "added to fresh");
    run("playlist fresh", "1: Sigur R\xF3s - Hopp\xEDpolla");
    run("rename fresh fav", "renamed fresh to fav");
    EXPECT_NE(s.mpc({"lsplaylists"}).find("fav"), std::string::npos);
    EXPECT_EQ(s.mpc({"lsplaylists"}).find("fresh"), std::string::npos);
    s.setqueue({"02-second.flac"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "1"; }));
    run("save mix replace", "saved mix");
    run("playlist mix", "1: Bj\xF6rk - J\xF3ga");
    EXPECT_EQ(s.mpc({"lsplaylists"}).find("melodeck-new"), std::string::npos) << s.mpc({"lsplaylists"});
    for (const char *name : {"mix", "fav"}) s.mpc({"rm", name});
    EXPECT_EQ(host.setparam("qfmt", ""), 1);
    EXPECT_TRUE(keptconnection(host));
}
