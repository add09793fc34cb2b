/* Choosing the music from the game against a real mpd: "queue" add, find,
   del, clear, shuffle, playlists, load and save, each checked with mpc;
   what setparam refuses itself; and what the server refuses, which keeps
   the connection and the commands behind it. */
#include "musichost.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace paramtest;
using namespace musictest;

namespace {

class queueedit : public queueeditbase {
protected:
    void SetUp() override
    {
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }
};

}

TEST_F(queueedit, addsatagtextafolderasongaurl)
{
    struct addcase {
        std::string value;
        std::vector<printed> lines;
        std::vector<std::string> added;
    } cases[] = {
        /* Typed in ISO-8859-1, in another case: the server's search on any
           tag. */
        {"add bJ\xD6RK", {info("added 1 song")}, {"02-second.flac"}},
        {"add \xF6KONOM", {info("added 2 songs")}, {"extra/06-sixth.flac", "extra/07-seventh.flac"}},
        {"add extra", {info("added 2 songs")}, {"extra/06-sixth.flac", "extra/07-seventh.flac"}},
        {"add 03-third.flac", {info("added 1 song")}, {"03-third.flac"}},
        {"add http://127.0.0.1:1/stream", {info("added 1 song")}, {"http://127.0.0.1:1/stream"}},
        {"add zz top", {info("no songs found for zz top")}, {}},
        /* The blanks around the text are not the player's: a trailing one
           would find "Bar " only. */
        {"add  Bar ", {info("added 1 song")}, {"01-first.flac"}},
        /* A folder as a shell's completion leaves it. */
        {"add extra/", {info("added 2 songs")}, {"extra/06-sixth.flac", "extra/07-seventh.flac"}},
        {"add  extra// ", {info("added 2 songs")}, {"extra/06-sixth.flac", "extra/07-seventh.flac"}},
    };
    for (const addcase &c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> want = files();
        want.insert(want.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
        EXPECT_EQ(files(), want);
        EXPECT_TRUE(cached(want.size()));
    }
    /* Appended only: nothing started to play. */
    EXPECT_EQ(mpcstate(server), "stopped");
    EXPECT_EQ(answer("queue", "get 5 %A - %T"), "Bj\xF6rk - J\xF3ga");
}

TEST_F(queueedit, findsinthecachedqueue)
{
    std::vector<std::string> twenty;
    for (int i = 0; i < 4; i++)
        for (const std::string &song : testsupport::mpdserveroptions::testsongs()) twenty.push_back(song);
    server.setqueue(twenty);
    ASSERT_TRUE(cached(20));

    /* "o": Foo, Rock; Homogenic, Pop; Hoppípolla; the untagged song by its
       file's name, 04-fourth.flac.  Not the Greek one. */
    std::vector<printed> found = run("find o");
    ASSERT_EQ(found.size(), 11u) << host.transcript();
    int want[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11};
    for (int i = 0; i < 10; i++) {
        std::string pos = std::to_string(want[i]);
        EXPECT_EQ(found[i], info(pos + ": " + answer("queue", ("get " + pos).c_str())));
    }
    EXPECT_EQ(found[10], info("and 6 more (queue more)"));

    EXPECT_EQ(run("find j\xD3GA"), (std::vector<printed>{info("1: " + answer("queue", "get 1")),
                                                          info("6: " + answer("queue", "get 6")),
                                                          info("11: " + answer("queue", "get 11")),
                                                          info("16: " + answer("queue", "get 16"))}));
    EXPECT_EQ(run("find Rolling Stones"), std::vector<printed>{info("no songs found for Rolling Stones")});
    EXPECT_EQ(files(), twenty);
}

/* Each edit says what the server did, its count taken from the server's
   queue. */
TEST_F(queueedit, deletesclearsshuffles)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    size_t from = host.linecount();
    EXPECT_EQ(run("del 0"), std::vector<printed>{info("deleted 1 song")});
    EXPECT_EQ(files(), std::vector<std::string>(songs.begin() + 1, songs.end()));
    EXPECT_EQ(run("del 3"), std::vector<printed>{info("deleted 1 song")});
    EXPECT_EQ(files(), std::vector<std::string>(songs.begin() + 1, songs.end() - 1));
    EXPECT_TRUE(cached(3));
    EXPECT_EQ(answer("queue", "get 0 %T"), "J\xF3ga");

    std::vector<std::string> before = files();
    EXPECT_EQ(run("shuffle"), std::vector<printed>{info("shuffled 3 songs")});
    std::vector<std::string> after = files();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    EXPECT_EQ(run("clear"), std::vector<printed>{info("cleared 3 songs")});
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(cached(0));
    EXPECT_EQ(run("clear"), std::vector<printed>{info("cleared 0 songs")});
    EXPECT_EQ(run("shuffle"), std::vector<printed>{info("shuffled 0 songs")});
    server.setqueue({"01-first.flac"});
    EXPECT_TRUE(cached(1));
    EXPECT_EQ(run("shuffle"), std::vector<printed>{info("shuffled 1 song")});
    EXPECT_EQ(run("clear"), std::vector<printed>{info("cleared 1 song")});
    stillconnected(from);
}

/* Refused by the server: the error line of a refused player request, the
   connection and the commands behind kept (the fence, and a volume change),
   and the refresh after it. */
TEST_F(queueedit, arefusalkeepstheconnection)
{
    ASSERT_EQ(run("save mine"), std::vector<printed>{info("saved mine")});
    expectrefused({
        /* Not "del 5": mpd 0.23 takes one past the end for an empty range
           and deletes nothing. */
        {"del 6", "mpd command error (cmd: 20) (Bad song index)"},
        {"del 99999999999999999999", "mpd command error (cmd: 20) (Bad song index)"},
        {"save mine", "mpd command error (cmd: 25) (Playlist already exists)"},
        {"load nosuch", "mpd command error (cmd: 24) (No such playlist)"},
        {"add foo://bar", "mpd command error (cmd: 18) (Unsupported URI scheme)"},
    });
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
}

TEST_F(queueedit, savesliststheplaylistsandloads)
{
    EXPECT_EQ(run("playlists"), std::vector<printed>{info("no saved playlists")});
    /* Typed in ISO-8859-1, stored in UTF-8, shown and echoed in the
       game's set. */
    EXPECT_EQ(run("save Soir\xE9" "e"), std::vector<printed>{info("saved Soir\xE9" "e")});
    EXPECT_EQ(server.mpc({"lsplaylists"}), "Soir\xC3\xA9" "e\n");
    EXPECT_EQ(run("playlists"), numberedlines({"Soir\xE9" "e"}));

    EXPECT_EQ(run("load Soir\xE9" "e"), std::vector<printed>{info("added 5 songs")});
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs(), twice = songs;
    twice.insert(twice.end(), songs.begin(), songs.end());
    EXPECT_EQ(files(), twice);
    EXPECT_TRUE(cached(10));

    server.setqueue({"01-first.flac"});
    for (int i = 0; i < 21; i++) server.mpc({"save", "list" + std::to_string(100 + i)});
    EXPECT_EQ(run("load list100"), std::vector<printed>{info("added 1 song")});
    /* The first 20 by name, whatever the server's order, then the count
       of the rest. */
    ASSERT_EQ(splitlines(server.mpc({"lsplaylists"})).size(), 22u);
    std::vector<printed> want;
    for (int i = 0; i < 20; i++) want.push_back(info(std::to_string(i + 1) + ": list" + std::to_string(100 + i)));
    want.push_back(info("and 2 more (queue more)"));
    EXPECT_EQ(run("playlists"), want);
}

/* setparam's own refusals: one reply, result 0, nothing queued. */
TEST_F(queueedit, refusedbysetparam)
{
    struct badvalue {
        const char *value;
        const char *reply;
    } cases[] = {
        {"del abc", "error: invalid song position"}, {"del -1", "error: invalid song position"},
        {"del 2x", "error: invalid song position"},  {"del +1", "error: invalid song position"},
        {"del 1 2", "error: invalid song position"}, {"del 1 x", "error: invalid song position"},
        {"add", "error: missing argument"},          {"add ", "error: missing argument"},
        {"add    ", "error: missing argument"},      {"find", "error: missing argument"},
        {"find  ", "error: missing argument"},       {"del", "error: missing argument"},
        {"load", "error: missing argument"},         {"save   ", "error: missing argument"},
        {"  save", "error: missing argument"},       {"Add 02-second.flac", "error: invalid subcommand"},
        {"adds 02-second.flac", "error: invalid subcommand"}, {"sort", "error: invalid subcommand"},
    };
    size_t from = host.linecount();
    for (const badvalue &c : cases) {
        setoutcome r = set("queue", c.value);
        EXPECT_EQ(r.result, 0) << c.value;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(c.reply)}) << c.value;
    }
    /* getparam has none of them. */
    for (const char *value : {"add 02-second.flac", "del 0", "clear", "shuffle", "playlists", "save x"}) {
        getoutcome a = get("queue", value);
        EXPECT_EQ(a.answer, "error: invalid subcommand") << value;
        EXPECT_TRUE(a.lines.empty()) << value;
    }
    EXPECT_TRUE(fenced(from).empty()) << host.transcript();
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
    EXPECT_EQ(server.mpc({"lsplaylists"}), "");
}

namespace {

testsupport::mpdserveroptions readonly()
{
    testsupport::mpdserveroptions o;
    o.password = true;
    o.readpassword = "listener";
    return o;
}

class queueeditreadonly : public queueeditbase {
protected:
    queueeditreadonly() : queueeditbase(readonly()) {}
};

}

TEST_F(queueeditreadonly, addwithoutthepermission)
{
    connect("127.0.0.1 " + std::to_string(server.port()) + " listener");
    size_t from = host.linecount();
    EXPECT_EQ(run("add bj\xF6rk"),
              std::vector<printed>{threaderror("mpd command error (cmd: 18) (you don't have permission for \"add\")")});
    EXPECT_EQ(run("find j\xF3ga"), std::vector<printed>{info("1: " + answer("queue", "get 1"))});
    stillconnected(from);
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
}

/* Untagged songs and streams told apart by their file or URL: "qfmt" is
   the format of every entry shown without one of its own, on the game
   thread ("queue get") and the processing thread ("queue find",
   "searchplay", "show") alike, and it outlives a disconnect. */
TEST_F(queueedit, qfmtandthefileofanuntaggedsongandastream)
{
    ASSERT_EQ(run("add http://127.0.0.1:1/stream"), std::vector<printed>{info("added 1 song")});
    ASSERT_TRUE(cached(6));
    EXPECT_EQ(set("qfmt", "%A - %T (%f)").result, 1);
    EXPECT_EQ(answer("qfmt"), "%A - %T (%f)");
    struct shown {
        const char *request;
        std::string text;
    } entries[] = {
        {"get 0", "Foo - Bar (01-first.flac)"},
        {"get 3", "unknown artist - unknown title (04-fourth.flac)"},
        {"get 5", "unknown artist - unknown title (http://127.0.0.1:1/stream)"},
        /* a format given still wins */
        {"get 5 %f|%t", "http://127.0.0.1:1/stream|0:00"},
    };
    for (const shown &e : entries) {
        EXPECT_EQ(set("queue", e.request).lines, std::vector<printed>{reply(e.text)}) << e.request;
        EXPECT_EQ(answer("queue", e.request), e.text) << e.request;
    }
    EXPECT_EQ(run("find foo"), std::vector<printed>{info("0: Foo - Bar (01-first.flac)")});
    /* found by the file's name, a stream by its URL; a folder of the
       library is no part of a name */
    EXPECT_EQ(run("find FOURTH"), std::vector<printed>{info("3: unknown artist - unknown title (04-fourth.flac)")});
    EXPECT_EQ(run("find 127.0.0.1:1/str"),
              std::vector<printed>{info("5: unknown artist - unknown title (http://127.0.0.1:1/stream)")});
    /* the processing thread's other entry lines, playing */
    EXPECT_EQ(run("searchplay 04-fourth"),
              std::vector<printed>{info("playing 3: unknown artist - unknown title (04-fourth.flac)")});
    EXPECT_EQ(run("searchplay bar"), std::vector<printed>{info("playing 0: Foo - Bar (01-first.flac)")});
    EXPECT_EQ(run("show 1"), (std::vector<printed>{info("0> Foo - Bar (01-first.flac)"),
                                                   info("1: Bj\xF6rk - J\xF3ga (02-second.flac)")}));

    disconnect();
    connect();
    ASSERT_TRUE(cached(6));
    EXPECT_EQ(answer("queue", "get 3"), "unknown artist - unknown title (04-fourth.flac)");
    EXPECT_EQ(set("qfmt", "").result, 1);
    EXPECT_EQ(answer("queue", "get 0"), "\f7Tests: \f7Foo | Bar \f9[3:00]\fr");
}

/* Playing what is found and the queue around the current song. */
namespace {

class queueplay : public queueedit {
protected:
    /* The values queued one behind the other, none run before the last is
       queued: the volume change (to the volume the server has already)
       waits for connlock, held here.  The refresh behind each edit is so
       queued behind the requests after it; then what the processing thread
       printed for them all, up to the fence. */
    std::vector<printed> queuedtogether(const std::vector<std::string> &values)
    {
        size_t from = host.linecount();
        {
            testsupport::connlockhold hold(host);
            EXPECT_EQ(host.setparam("vol", host.getparam("vol")), 1);
            for (const std::string &v : values) EXPECT_EQ(host.setparam("queue", v), 1) << v;
        }
        return fenced(from);
    }

    /* "POS: ENTRY" as find and show print it, the entry from the cache;
       the current one "POS> ENTRY". */
    printed entry(int pos, char mark = ':')
    {
        std::string p = std::to_string(pos);
        return info(p + mark + " " + answer("queue", ("get " + p).c_str()));
    }

    /* searchplay's line for the entry at pos. */
    printed entryplaying(int pos)
    {
        std::string p = std::to_string(pos);
        return info("playing " + p + ": " + answer("queue", ("get " + p).c_str()));
    }

    /* The server plays (or pauses, or stopped after playing) queue
       position pos; the plug-in is not waited for. */
    void serverat(const std::string &state, int pos)
    {
        server.mpc({"play", std::to_string(pos + 1)});
        if (state == "pause") server.mpc({"pause"});
        if (state == "stop") server.mpc({"stop"});
        ASSERT_EQ(mpcstate(server), state == "play" ? "playing" : state == "pause" ? "paused" : "stopped");
    }
};

}

/* A search typed right behind an edit searches the queue the edit left,
   though the refresh that follows the edit comes after the search. */
TEST_F(queueplay, findseesanedittypedjustbefore)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    /* Each from the five songs, cached. */
    struct findcase {
        std::vector<std::string> values;
        std::vector<printed> edited; /* the edits' lines */
        std::vector<int> found;
        std::string notfound;
    } cases[] = {
        {{"add extra", "find kono"}, {info("added 2 songs")}, {5, 6}, ""},
        {{"clear", "find Foo"}, {info("cleared 5 songs")}, {}, "Foo"},
        {{"del 0", "find Foo"}, {info("deleted 1 song")}, {}, "Foo"},
        {{"add 02-second.flac", "del 0", "find J\xD3GA"}, {info("added 1 song"), info("deleted 1 song")}, {0, 4}, ""},
    };
    for (const findcase &c : cases) {
        SCOPED_TRACE(c.values[0]);
        server.setqueue(songs);
        ASSERT_TRUE(cached(songs.size()));
        std::vector<printed> got = queuedtogether(c.values);
        std::vector<printed> want = c.edited;
        for (int pos : c.found) want.push_back(entry(pos));
        if (!c.notfound.empty()) want.push_back(info("no songs found for " + c.notfound));
        EXPECT_EQ(got, want) << host.transcript();
    }
    EXPECT_EQ(answer("queue", "length"), "5");
    EXPECT_EQ(answer("queue", "get 4 %T"), "J\xF3ga");
}

TEST_F(queueplay, insertsafterthecurrentsong)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    std::vector<std::string> sixseven = {"extra/06-sixth.flac", "extra/07-seventh.flac"};
    /* songs with add inserted before position at. */
    auto with = [&](std::vector<std::string> add, size_t at) {
        std::vector<std::string> q = songs;
        q.insert(q.begin() + at, add.begin(), add.end());
        return q;
    };
    struct insertcase {
        std::string state;
        int current;
        std::string value;
        std::vector<printed> lines;
        std::vector<std::string> queue;
    } cases[] = {
        {"play", 1, "insert extra", {info("added 2 songs")}, with(sixseven, 2)},
        {"play", 1, "insert \xF6KONOM", {info("added 2 songs")}, with(sixseven, 2)},
        {"pause", 0, "insert 04-fourth.flac", {info("added 1 song")}, with({"04-fourth.flac"}, 1)},
        {"play", 3, "insert http://127.0.0.1:1/stream", {info("added 1 song")}, with({"http://127.0.0.1:1/stream"}, 4)},
        {"play", 4, "insert extra", {info("added 2 songs")}, with(sixseven, 5)},
        {"play", 1, "insert zz top", {info("no songs found for zz top")}, songs},
        /* Nothing plays: at the end. */
        {"stop", 1, "insert extra", {info("added 2 songs")}, with(sixseven, 5)},
    };
    for (const insertcase &c : cases) {
        SCOPED_TRACE(c.state + " " + c.value);
        server.setqueue(songs);
        serverat(c.state, c.current);
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
        EXPECT_EQ(files(), c.queue);
        EXPECT_TRUE(cached(c.queue.size()));
        if (c.state != "stop") {
            EXPECT_EQ(mpcposition(server), c.current);
        }
    }
}

TEST_F(queueplay, searchplayplaysthefirstmatch)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs(), twice = songs;
    twice.insert(twice.end(), songs.begin(), songs.end());
    server.setqueue(twice);

    EXPECT_EQ(run("searchplay kono"), std::vector<printed>{info("no songs found for kono")});
    EXPECT_EQ(mpcstate(server), "stopped");
    /* Announced as a typed play is: the fence behind it sees the new song
       first and announces it. */
    ASSERT_EQ(set("verbose", "1").result, 1);
    ASSERT_EQ(set("cpfmt", "now %T").result, 1);
    /* In queue order, whichever tag matches: the title of 2 comes before
       the same title at 7. */
    EXPECT_EQ(run("searchplay hopp\xCD"), (std::vector<printed>{entryplaying(2), info("now Hopp\xEDpolla")}));
    EXPECT_EQ(mpcstate(server), "playing");
    EXPECT_EQ(mpcposition(server), 2);
    /* A search that finds nothing plays nothing and announces nothing, also
       in the refresh behind it (which runs before a second fence). */
    size_t from = host.linecount();
    EXPECT_EQ(run("searchplay kono"), std::vector<printed>{info("no songs found for kono")});
    std::vector<consoleline> seen = host.lines();
    size_t fence = from;
    while (fence < seen.size() && seen[fence].text != FENCELINE) fence++;
    ASSERT_LT(fence, seen.size());
    EXPECT_TRUE(fenced(fence + 1).empty()) << host.transcript();
    EXPECT_EQ(mpcposition(server), 2);

    /* What an edit typed just before brought in. */
    std::vector<printed> lines = queuedtogether({"add extra", "searchplay sieben"});
    ASSERT_EQ(lines.size(), 3u) << host.transcript();
    EXPECT_EQ(lines[0], info("added 2 songs"));
    EXPECT_EQ(lines[1], entryplaying(11));
    EXPECT_EQ(lines[2], info("now Sieben"));
    EXPECT_EQ(mpcposition(server), 11);
    EXPECT_EQ(server.mpcline({"-f", "%file%", "current"}), "extra/07-seventh.flac");
    stillconnected(0);
}

TEST_F(queueplay, showsthequeuearoundthecurrentsong)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs(), many;
    for (int i = 0; i < 9; i++) many.insert(many.end(), songs.begin(), songs.end());
    server.setqueue(many);
    ASSERT_TRUE(cached(45));

    EXPECT_EQ(run("show"), std::vector<printed>{info("stopped")});
    struct showcase {
        std::string state;
        int current;
        std::string value;
        int first, last;
    } cases[] = {
        {"play", 0, "show", 0, 3},       {"play", 1, "show", 0, 4},      {"pause", 22, "show", 19, 25},
        {"play", 44, "show", 41, 44},    {"play", 43, "show 2", 41, 44}, {"play", 22, "show 0", 22, 22},
        {"play", 22, "show 20", 2, 42},  {"play", 22, "show 21", 2, 42}, {"play", 22, "show 99999999999", 2, 42},
        {"play", 22, "show  ", 19, 25},
    };
    for (const showcase &c : cases) {
        SCOPED_TRACE(c.state + " " + std::to_string(c.current) + " " + c.value);
        serverat(c.state, c.current);
        std::vector<printed> want;
        for (int pos = c.first; pos <= c.last; pos++) want.push_back(entry(pos, pos == c.current ? '>' : ':'));
        /* Shown at once: the position is brought up to date first. */
        EXPECT_EQ(run(c.value), want) << host.transcript();
    }
    serverat("stop", 22);
    EXPECT_EQ(run("show"), std::vector<printed>{info("stopped")});

    /* Right behind an insert, the entries it brought. */
    server.setqueue(songs);
    serverat("play", 1);
    std::vector<printed> lines = queuedtogether({"insert extra", "show 1"});
    ASSERT_EQ(lines.size(), 4u) << host.transcript();
    EXPECT_EQ(lines[0], info("added 2 songs"));
    EXPECT_EQ(lines[1], entry(0));
    EXPECT_EQ(lines[2], entry(1, '>'));
    EXPECT_EQ(lines[3], entry(2));
    EXPECT_EQ(answer("queue", "get 2 %T"), "Sechs");

    for (const char *bad : {"show x", "show -1", "show 2x", "show +3"}) {
        setoutcome r = set("queue", bad);
        EXPECT_EQ(r.result, 0) << bad;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(std::string("error: invalid number: ") + (bad + 5))}) << bad;
    }
    for (const char *missing : {"insert", "insert  ", "searchplay", "searchplay "}) {
        setoutcome r = set("queue", missing);
        EXPECT_EQ(r.result, 0) << missing;
        EXPECT_EQ(r.lines, std::vector<printed>{reply("error: missing argument")}) << missing;
    }
}

namespace {

/* Room for six songs, five queued. */
testsupport::mpdserveroptions roomforsix()
{
    testsupport::mpdserveroptions o;
    o.maxqueuelength = 6;
    return o;
}

class queueeditfull : public queueeditbase {
protected:
    queueeditfull() : queueeditbase(roomforsix()) {}
    void SetUp() override
    {
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }
};

}

/* An add or a load that the queue's limit cuts short: what it added before
   the refusal is said first, as a whole one says it; the refusal keeps the
   connection.  With no room at all, the refusal alone. */
TEST_F(queueeditfull, anaddcutshortsayswhatitadded)
{
    std::vector<std::string> five = testsupport::mpdserveroptions::testsongs();
    server.mpc({"save", "five"});
    const std::string TOOLARGE = "(Playlist is too large)";
    struct cutshort {
        const char *value;
        std::vector<std::string> queue; /* before */
        std::vector<printed> lines;
        std::vector<std::string> added;
    } cases[] = {
        {"add extra", five, {info("added 1 song"), threaderror("mpd command error (cmd: 18) " + TOOLARGE)},
         {"extra/06-sixth.flac"}},
        {"add \xF6KONOM", five, {info("added 1 song"), threaderror("mpd command error (cmd: 18) " + TOOLARGE)},
         {"extra/06-sixth.flac"}},
        {"load five", five, {info("added 1 song"), threaderror("mpd command error (cmd: 24) " + TOOLARGE)},
         {"01-first.flac"}},
        {"load five", {"01-first.flac"}, {info("added 5 songs")}, five},
        {"add extra", {"01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac", "05-fifth.flac",
                       "01-first.flac"},
         {threaderror("mpd command error (cmd: 18) " + TOOLARGE)}, {}},
    };
    for (const cutshort &c : cases) {
        SCOPED_TRACE(c.value);
        server.setqueue(c.queue);
        ASSERT_TRUE(cached(c.queue.size())) << host.transcript();
        std::vector<std::string> want = c.queue;
        want.insert(want.end(), c.added.begin(), c.added.end());
        size_t from = host.linecount();
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
        EXPECT_EQ(files(), want);
        EXPECT_TRUE(cached(want.size()));
        stillconnected(from);
    }
}

/* Another client adding songs all the while: an add says what it added
   itself, not how much the queue grew meanwhile. */
TEST_F(queueedit, countswhatitaddedwhileanotherclientadds)
{
    std::atomic<bool> stop(false);
    std::atomic<int> others(0);
    std::thread other([&] {
        for (int i = 0; i < 3000 && !stop; i++) {
            server.mpc({"add", "01-first.flac"});
            others++;
        }
    });
    EXPECT_TRUE(waituntil([&] { return others > 2; }));
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        int before = others;
        EXPECT_EQ(run("add \xF6KONOM"), std::vector<printed>{info("added 2 songs")}) << host.transcript();
        EXPECT_EQ(run("add extra"), std::vector<printed>{info("added 2 songs")}) << host.transcript();
        /* the other client did add meanwhile */
        EXPECT_TRUE(waituntil([&] { return others > before; }));
    }
    stop = true;
    other.join();
}
