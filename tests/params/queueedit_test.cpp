/* Choosing the music from the game against a real mpd: "queue" add, find,
   del, clear, shuffle, playlists, load and save, each checked with mpc;
   what setparam refuses itself; and what the server refuses, which keeps
   the connection and the commands behind it.

   What the processing thread prints for a request is taken up to a fence:
   a search queued right behind it for a text that no entry holds, whose
   "no songs found" line comes after everything the request printed. */
#include "paramhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace paramtest;
using testsupport::consoleline;

namespace {

const char FENCE[] = "find #fence#";
const char FENCELINE[] = "melodeck: no songs found for #fence#";

/* Through conprintsafe as an error behind the name: the processing
   thread's error line. */
printed threaderror(const std::string &text)
{
    return {melodeck::MSG_ERROR, true, "melodeck: " + text};
}

std::vector<std::string> splitlines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

/* UTF-8 of the test library into the game's character set, for the texts
   used here (é alone). */
std::string tohost(std::string text)
{
    for (size_t i; (i = text.find("\xC3\xA9")) != std::string::npos;) text.replace(i, 2, "\xE9");
    return text;
}

class queueeditbase : public paramhost {
protected:
    using paramhost::paramhost;

    /* "queue" with value, which setparam accepts silently; then what the
       processing thread printed for it. */
    std::vector<printed> run(const std::string &value)
    {
        size_t from = host.linecount();
        setoutcome r = set("queue", value);
        EXPECT_EQ(r.result, 1) << value;
        EXPECT_TRUE(r.lines.empty()) << value;
        return fenced(from);
    }

    /* The processing thread's lines from index from on, up to the fence,
       queued now. */
    std::vector<printed> fenced(size_t from)
    {
        EXPECT_EQ(host.setparam("queue", FENCE), 1);
        EXPECT_TRUE(host.waitline(FENCELINE, from)) << host.transcript();
        std::vector<printed> out;
        std::vector<consoleline> lines = host.lines();
        for (size_t i = from; i < lines.size() && lines[i].text != FENCELINE; i++)
            if (!lines[i].fromcall) out.push_back({lines[i].type, lines[i].safe, lines[i].text});
        return out;
    }

    /* The server's queue, as song URIs. */
    std::vector<std::string> files() { return splitlines(server.mpc({"-f", "%file%", "playlist"})); }

    /* The cached queue shows the server's length. */
    bool cached(size_t length) { return waitanswer("queue", "length", std::to_string(length)); }

    void stillconnected(size_t from)
    {
        EXPECT_EQ(answer("connect"), "1");
        EXPECT_FALSE(host.hasline("disconnected from mpd", from)) << host.transcript();
    }
};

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
        /* Only the one blank after the sub-command separates. */
        {"add  Bar", {info("no songs found for  Bar")}, {}},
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

    /* "o": Foo, Rock; Homogenic, Pop; Hoppípolla.  Not the untagged song,
       nor the Greek one. */
    std::vector<printed> found = run("find o");
    ASSERT_EQ(found.size(), 11u) << host.transcript();
    int want[] = {0, 1, 2, 5, 6, 7, 10, 11, 12, 15};
    for (int i = 0; i < 10; i++) {
        std::string pos = std::to_string(want[i]);
        EXPECT_EQ(found[i], info(pos + ": " + answer("queue", ("get " + pos).c_str())));
    }
    EXPECT_EQ(found[10], info("and 2 more"));

    EXPECT_EQ(run("find j\xD3GA"), (std::vector<printed>{info("1: " + answer("queue", "get 1")),
                                                          info("6: " + answer("queue", "get 6")),
                                                          info("11: " + answer("queue", "get 11")),
                                                          info("16: " + answer("queue", "get 16"))}));
    EXPECT_EQ(run("find Rolling Stones"), std::vector<printed>{info("no songs found for Rolling Stones")});
    EXPECT_EQ(files(), twenty);
}

TEST_F(queueedit, deletesclearsshuffles)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    size_t from = host.linecount();
    EXPECT_TRUE(run("del 0").empty());
    EXPECT_EQ(files(), std::vector<std::string>(songs.begin() + 1, songs.end()));
    EXPECT_TRUE(run("del 3").empty());
    EXPECT_EQ(files(), std::vector<std::string>(songs.begin() + 1, songs.end() - 1));
    EXPECT_TRUE(cached(3));
    EXPECT_EQ(answer("queue", "get 0 %T"), "J\xF3ga");

    std::vector<std::string> before = files();
    EXPECT_TRUE(run("shuffle").empty());
    std::vector<std::string> after = files();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    EXPECT_TRUE(run("clear").empty());
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(cached(0));
    stillconnected(from);
}

/* Refused by the server: the error line of a refused player request, the
   connection and the commands behind kept (the fence, and a volume change),
   and the refresh after it. */
TEST_F(queueedit, arefusalkeepstheconnection)
{
    ASSERT_EQ(run("save mine"), std::vector<printed>{info("saved mine")});
    struct refusal {
        std::string value;
        std::string error;
    } refusals[] = {
        /* Not "del 5": mpd 0.23 takes one past the end for an empty range
           and deletes nothing. */
        {"del 6", "mpd command error (cmd: 20) (Bad song index)"},
        {"del 99999999999999999999", "mpd command error (cmd: 20) (Bad song index)"},
        {"save mine", "mpd command error (cmd: 25) (Playlist already exists)"},
        {"load nosuch", "mpd command error (cmd: 24) (No such playlist)"},
        {"add foo://bar", "mpd command error (cmd: 18) (Unsupported URI scheme)"},
    };
    int volume = 50;
    for (const refusal &r : refusals) {
        SCOPED_TRACE(r.value);
        size_t from = host.linecount();
        EXPECT_EQ(set("queue", r.value).result, 1);
        volume += 5;
        EXPECT_EQ(set("vol", std::to_string(volume)).result, 1);
        EXPECT_EQ(fenced(from), std::vector<printed>{threaderror(r.error)}) << host.transcript();
        EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == volume; }));
        EXPECT_TRUE(waitanswer("vol", "", std::to_string(volume)));
        stillconnected(from);
    }
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
}

TEST_F(queueedit, savesliststheplaylistsandloads)
{
    EXPECT_EQ(run("playlists"), std::vector<printed>{info("no saved playlists")});
    /* Typed in ISO-8859-1, stored in UTF-8, shown and echoed in the
       game's set. */
    EXPECT_EQ(run("save Soir\xE9" "e"), std::vector<printed>{info("saved Soir\xE9" "e")});
    EXPECT_EQ(server.mpc({"lsplaylists"}), "Soir\xC3\xA9" "e\n");
    EXPECT_EQ(run("playlists"), std::vector<printed>{info("Soir\xE9" "e")});

    EXPECT_EQ(run("load Soir\xE9" "e"), std::vector<printed>{info("added 5 songs")});
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs(), twice = songs;
    twice.insert(twice.end(), songs.begin(), songs.end());
    EXPECT_EQ(files(), twice);
    EXPECT_TRUE(cached(10));

    server.setqueue({"01-first.flac"});
    for (int i = 0; i < 21; i++) server.mpc({"save", "list" + std::to_string(100 + i)});
    EXPECT_EQ(run("load list100"), std::vector<printed>{info("added 1 song")});
    /* The first 20 in the server's order, then the count of the rest. */
    std::vector<std::string> names = splitlines(server.mpc({"lsplaylists"}));
    ASSERT_EQ(names.size(), 22u);
    std::vector<printed> want;
    for (int i = 0; i < 20; i++) want.push_back(info(tohost(names[i])));
    want.push_back(info("and 2 more"));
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
        {"del  1", "error: invalid song position"},  {"del 1 ", "error: invalid song position"},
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
