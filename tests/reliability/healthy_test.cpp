/* A healthy connection stays healthy against a real server: a request the
   server refuses costs only its own error line, and a seek right behind a
   song change lands in the song that now plays.  mpc checks the server. */
#include "reliabilitycheck.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

/* Each refused request: its error line and nothing more; still connected
   once the refresh behind it has brought the cached state back to the
   server's (settled tells when). */
struct refusal {
    const char *what;
    mpdserveroptions options;
    int playfirst; /* a queue position to play before, or -1 */
    std::vector<std::pair<const char *, const char *>> requests;
    std::vector<std::string> errors;
    std::function<bool(testhost &, const mpdserver &)> settled;
};

std::vector<refusal> refusals()
{
    mpdserveroptions nomixer;
    nomixer.mixer = MIXER_NONE;
    mpdserveroptions readonly;
    readonly.password = true;
    readonly.readpassword = "listener";
    return {
        {"a position past the queue's end, then next",
         mpdserveroptions(),
         1,
         {{"play", "99"}, {"next", ""}},
         {"mpd command error (cmd: 2) (Bad song index)"},
         [](testhost &, const mpdserver &server) {
             return mpcstate(server) == "playing" && mpcposition(server) == 2;
         }},
        {"volume on a server without a mixer",
         nomixer,
         -1,
         /* a crossfade between, so that the step is not folded into
            the volume set before it */
         {{"vol", "40"}, {"xfade", "0"}, {"volp", ""}},
         {"mpd command error (cmd: 10) (", "mpd command error (cmd: 8) ("},
         [](testhost &host, const mpdserver &) { return host.getparam("vol") == "-1"; }},
        {"play without the permission",
         readonly,
         -1,
         {{"play", ""}},
         {"mpd command error (cmd: 2) (you don't have permission for \"play\")"},
         [](testhost &host, const mpdserver &server) {
             return host.getparam("stop") == "1" && mpcstate(server) == "stopped";
         }},
    };
}

}

TEST(healthy, arefusedrequestkeepstheconnection)
{
    for (const refusal &r : refusals()) {
        SCOPED_TRACE(r.what);
        mpdserver server(r.options);
        testhost host;
        std::string value = server.connectvalue();
        if (!r.options.readpassword.empty())
            value = "127.0.0.1 " + std::to_string(server.port()) + " " + r.options.readpassword;
        connecthost(host, value);
        if (r.playfirst >= 0) {
            ASSERT_EQ(host.setparam("play", std::to_string(r.playfirst).c_str()), 1);
            ASSERT_TRUE(waituntil([&] { return mpcposition(server) == r.playfirst && host.getparam("play") == "1"; }));
        }
        size_t from = host.linecount();
        for (const auto &request : r.requests) EXPECT_EQ(host.setparam(request.first, request.second), 1);
        for (const std::string &error : r.errors)
            EXPECT_TRUE(waituntil([&] { return countlines(host, error, from) == 1; })) << error << host.transcript();
        EXPECT_TRUE(waituntil([&] { return r.settled(host, server); })) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_EQ(countlines(host, "disconnected from mpd", from), 0) << host.transcript();
        EXPECT_EQ(host.linecount() - from, r.errors.size()) << host.transcript();
    }
}

/* "next" then "seek 50" in one frame, and "play N" then "seek 50": the
   seek lands at half of the song that plays after the first request, not
   in the one the last refresh saw.  The pause behind it holds the elapsed
   time for mpc to read. */
TEST(healthy, seekrightafterasongchangelandsinthenewsong)
{
    struct seekcase {
        const char *name;
        const char *value;
        int pos;    /* where the server plays afterwards */
        int second; /* half of that song, as the single-precision step makes it */
    } cases[] = {
        {"next", "", 2, 122},  /* 245 s */
        {"play", "0", 0, 89},  /* 180 s: 1.8 in single precision is a little less */
        {"next", "", 1, 150},  /* 300 s */
        {"prev", "", 0, 89},   /* 180 s */
        {"play", "2", 2, 122}, /* 245 s */
    };
    mpdserver server;
    testhost host;
    connecthost(host, server.connectvalue());
    ASSERT_EQ(host.setparam("play", "1"), 1);
    ASSERT_TRUE(waituntil([&] { return host.getparam("play") == "1" && host.getparam("queue", "curpos") == "1"; }));
    for (const seekcase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        EXPECT_EQ(host.setparam(c.name, c.value), 1);
        EXPECT_EQ(host.setparam("seek", "50"), 1);
        EXPECT_EQ(host.setparam("pause"), 1);
        EXPECT_TRUE(waituntil([&] { return mpcstate(server) == "paused"; })) << host.transcript() << server.log();
        EXPECT_EQ(mpcposition(server), c.pos);
        EXPECT_EQ(mpcelapsed(server), c.second);
        /* Playing again, and the cached state caught up, for the next case. */
        EXPECT_EQ(host.setparam("pause"), 1);
        EXPECT_TRUE(waituntil([&] {
            return host.getparam("play") == "1" && host.getparam("queue", "curpos") == std::to_string(c.pos);
        }));
    }
}

/* A refused request leaves the announcement that the command before it
   asked for: "pause" then "vol 40" in one frame on a server without a
   mixer, with verbose, still announce the paused song.  Both wait behind
   a volume change that waits for connlock, so neither runs before the
   other is queued. */
TEST(healthy, arefusalkeepstheannouncementofthecommandbeforeit)
{
    mpdserveroptions nomixer;
    nomixer.mixer = MIXER_NONE;
    mpdserver server(nomixer);
    testhost host;
    connecthost(host, server.connectvalue());
    ASSERT_EQ(host.setparam("cpfmt", "%snow"), 1);
    ASSERT_EQ(host.setparam("verbose", "1"), 1);
    ASSERT_EQ(host.setparam("play", "1"), 1);
    ASSERT_TRUE(waituntil([&] { return host.getparam("play") == "1" && countlines(host, "melodeck: now") == 1; }))
        << host.transcript();
    size_t from = host.linecount();
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", "10"), 1);
        EXPECT_EQ(host.setparam("pause"), 1);
        EXPECT_EQ(host.setparam("vol", "40"), 1);
    }
    EXPECT_TRUE(host.waitline("melodeck: (paused) now", from)) << host.transcript();
    EXPECT_EQ(mpcstate(server), "paused");
    EXPECT_EQ(countlines(host, "mpd command error (cmd: 10) (", from), 2) << host.transcript();
    EXPECT_EQ(host.getparam("connect"), "1");

    /* A refused "play" itself announces nothing: the song did not change.
       The crossfade behind it shows its refresh done. */
    from = host.linecount();
    EXPECT_EQ(host.setparam("play", "99"), 1);
    EXPECT_EQ(host.setparam("xfade", "3"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("xfade") == "3"; })) << host.transcript();
    EXPECT_EQ(host.texts(from), std::vector<std::string>{"melodeck: mpd command error (cmd: 2) (Bad song index)"})
        << host.transcript();
}
