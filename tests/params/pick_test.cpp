/* Picking a line of the last numbered list by its number against a real
   mpd: "queue add #N" and "insert #N" for a folder, a song, an artist, an
   album of the library or of an artist, a saved playlist; "ls #N",
   "albums #N", "load #N" and "rm #N"; a number that is not on the list,
   a line of another kind, and no list since the connect.  What the server
   did is checked with mpc.

   The fence behind each request is a search of the library, which leaves
   the kept lists as the request left them. */
#include "musichost.h"

#include <algorithm>

using namespace paramtest;
using namespace musictest;

namespace {

const std::vector<std::string> SIXSEVEN = {"extra/06-sixth.flac", "extra/07-seventh.flac"};

class pick : public queueeditbase {
protected:
    void SetUp() override
    {
        fence = ADDFENCE;
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    /* The server plays queue position pos. */
    void playing(int pos)
    {
        server.mpc({"play", std::to_string(pos + 1)});
        ASSERT_EQ(mpcstate(server), "playing");
    }

    std::vector<std::string> playlists()
    {
        std::vector<std::string> names = splitlines(server.mpc({"lsplaylists"}));
        std::sort(names.begin(), names.end());
        return names;
    }
};

/* The two songs every case starts from, the first playing for insert. */
const std::vector<std::string> TWO = {"01-first.flac", "03-third.flac"};

std::vector<std::string> with(std::vector<std::string> queue, size_t at, const std::vector<std::string> &added)
{
    queue.insert(queue.begin() + at, added.begin(), added.end());
    return queue;
}

}

/* Every kind of line added at the end, and inserted after the current
   song: what the line stands for as the server wrote it, also a name the
   game shows as "(no Latin name)". */
TEST_F(pick, addsandinsertswhatalinestandsfor)
{
    ASSERT_EQ(run("save mine"), std::vector<printed>{info("saved mine")});
    struct pickcase {
        std::string list;  /* the list shown first */
        std::string value; /* the pick */
        std::vector<printed> lines;
        std::vector<std::string> added;
    } cases[] = {
        {"ls", "add #1", {info("added 2 songs")}, SIXSEVEN},       /* the folder extra/ */
        {"ls", "add #3", {info("added 1 song")}, {"02-second.flac"}}, /* a song */
        {"ls extra", "add #2", {info("added 1 song")}, {"extra/07-seventh.flac"}},
        /* the Greek artist, by the tag the game cannot show */
        {"artists", "add #1", {info("added 1 song")}, {"05-fifth.flac"}},
        {"artists", "add #4", {info("added 2 songs")}, SIXSEVEN},
        {"albums", "add #3", {info("added 1 song")}, {"02-second.flac"}},
        {"albums \xD6konom", "add #1", {info("added 2 songs")}, SIXSEVEN},
        {"playlists", "add #1", {info("added 5 songs")}, testsupport::mpdserveroptions::testsongs()},
    };
    for (bool insert : {false, true}) {
        for (const pickcase &c : cases) {
            std::string value = insert ? "insert" + c.value.substr(3) : c.value;
            SCOPED_TRACE(c.list + ", " + value);
            server.setqueue(TWO);
            if (insert) playing(0);
            ASSERT_TRUE(cached(TWO.size()));
            std::vector<printed> shown = run(c.list);
            ASSERT_GE(shown.size(), 1u) << host.transcript();
            EXPECT_EQ(run(value), c.lines) << host.transcript();
            std::vector<std::string> want = with(TWO, insert ? 1 : 2, c.added);
            EXPECT_EQ(files(), want);
            EXPECT_TRUE(cached(want.size()));
        }
    }
    /* An album of the artist the list was for: the artist's songs of it
       alone, though another artist has songs on an album of that name. */
    server.mpc({"save", "other"});
    server.setqueue(TWO);
    ASSERT_EQ(run("albums Bj\xF6rk"), numberedlines({"Homogenic"}));
    EXPECT_EQ(run("add #1"), std::vector<printed>{info("added 1 song")});
    EXPECT_EQ(files(), with(TWO, 2, {"02-second.flac"}));
}

/* "ls #N" opens folder N, "albums #N" lists the albums of artist N,
   "load #N" and "rm #N" take playlist N; the messages name the line as it
   was shown. */
TEST_F(pick, opensandloadsbynumber)
{
    ASSERT_EQ(run("ls"), numberedlines({"extra/", "01-first.flac", "02-second.flac", "03-third.flac",
                                        "04-fourth.flac", "05-fifth.flac"}));
    EXPECT_EQ(run("ls #1"), numberedlines({"extra/06-sixth.flac", "extra/07-seventh.flac"}));
    /* the list shown is the one picked from now */
    EXPECT_EQ(run("ls #1"), std::vector<printed>{threaderror("error: line 1 is not a folder")});

    ASSERT_EQ(run("artists"), numberedlines({"(no Latin name)", "Bj\xF6rk", "Foo", "\xD6konom", "Sigur R\xF3s"}));
    EXPECT_EQ(run("albums #4"), numberedlines({"Extras"}));
    ASSERT_EQ(run("artists"), numberedlines({"(no Latin name)", "Bj\xF6rk", "Foo", "\xD6konom", "Sigur R\xF3s"}));
    /* an artist the game shows nothing of */
    EXPECT_EQ(run("albums #1"), numberedlines({"(no Latin name)"}));

    server.setqueue({"01-first.flac"});
    server.mpc({"save", "\xCE\x9C\xCF\x80"});
    server.mpc({"save", "Soir\xC3\xA9" "e"});
    server.setqueue({});
    ASSERT_EQ(run("playlists"), numberedlines({"(no Latin name)", "Soir\xE9" "e"}));
    EXPECT_EQ(run("load #1"), std::vector<printed>{info("added 1 song")});
    EXPECT_EQ(files(), std::vector<std::string>{"01-first.flac"});
    EXPECT_EQ(run("rm #2"), std::vector<printed>{info("removed Soir\xE9" "e")});
    EXPECT_EQ(run("rm #1"), std::vector<printed>{info("removed (no Latin name)")});
    EXPECT_TRUE(playlists().empty());
    /* the playlists' list is still the one to pick from, and its lines
       stand for what the server no longer has */
    size_t from = host.linecount();
    EXPECT_EQ(run("load #2"), std::vector<printed>{threaderror("mpd command error (cmd: 24) (No such playlist)")});
    stillconnected(from);
}

/* A number the last numbered list has no line for, or a line of another
   kind, is refused with nothing done; a find shown since leaves the list
   to pick from; a disconnect forgets it. */
TEST_F(pick, refusesanumbernotonthelist)
{
    ASSERT_EQ(run("save mine"), std::vector<printed>{info("saved mine")});
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    const printed NOLIST = threaderror("error: no list");
    struct refusedcase {
        std::string list; /* shown first, if any */
        std::string value;
        std::vector<printed> lines;
    } cases[] = {
        {"", "add #1", {NOLIST}},
        {"", "insert #1", {NOLIST}},
        {"", "ls #1", {NOLIST}},
        {"", "albums #1", {NOLIST}},
        {"", "load #1", {NOLIST}},
        {"", "rm #1", {NOLIST}},
        {"artists", "add #0", {threaderror("error: no such line 0")}},
        {"artists", "add #6", {threaderror("error: no such line 6")}},
        {"artists", "insert #99999999999999999999", {threaderror("error: no such line 99999999999999999999")}},
        {"artists", "ls #2", {threaderror("error: line 2 is not a folder")}},
        {"artists", "load #2", {threaderror("error: line 2 is not a playlist")}},
        {"artists", "rm #2", {threaderror("error: line 2 is not a playlist")}},
        {"ls", "albums #1", {threaderror("error: line 1 is not an artist")}},
        {"ls", "ls #2", {threaderror("error: line 2 is not a folder")}},
        {"albums Nobody", "add #1", {threaderror("error: no such line 1")}},
        /* no number: the text as typed */
        {"artists", "add #2x", {info("no songs found for #2x")}},
        {"artists", "ls #2x", {info("no such folder #2x")}},
    };
    for (const refusedcase &c : cases) {
        SCOPED_TRACE(c.list + ", " + c.value);
        if (!c.list.empty()) {
            ASSERT_FALSE(run(c.list).empty());
        }
        size_t from = host.linecount();
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
        stillconnected(from);
        EXPECT_EQ(files(), songs);
        EXPECT_EQ(playlists(), std::vector<std::string>{"mine"});
    }

    /* A find's entries are paged, not picked from. */
    ASSERT_EQ(run("artists").size(), 5u);
    ASSERT_EQ(run("find o").size(), 4u);
    EXPECT_EQ(run("albums #2"), numberedlines({"Homogenic"}));

    disconnect();
    connect();
    EXPECT_EQ(run("add #1"), std::vector<printed>{NOLIST});
    EXPECT_EQ(files(), songs);
}
