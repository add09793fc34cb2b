/* A library of names from outside the game's ISO-8859-1 against a real
   mpd: Czech and Polish letters and typographic punctuation folded to
   what the game shows, Greek and Japanese names and folders as
   "(no Latin name)", an untagged song found by its file's name, a
   compilation found by its album artist, the sort as a player reads it,
   and every kind of line picked by its number; what the server did is
   checked with mpc.

   The fence behind each request is a search of the library, which leaves
   the kept lists as the request left them. */
#include "musichost.h"

#include <algorithm>

using namespace paramtest;
using namespace musictest;

namespace {

const char LARGO[] = "Klasika/01-largo.flac", TANEC[] = "Klasika/02-tanec.flac", SWIAT[] = "Polska/03-swiat.flac",
           ZORBA[] = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC/04-zorba.flac",
           MERRY[] = "\xE6\x97\xA5\xE6\x9C\xAC/05-merry.flac", UNTITLED[] = "Unsorted/untitled-demo.flac",
           VIE[] = "Compilation/08-vie.flac", NEAR[] = "Compilation/09-near.flac",
           ZITTI[] = "Compilation/10-zitti.flac", AIRBAG[] = "Radiohead/11-airbag.flac",
           SOWHAT[] = "12-sowhat.flac";

/* The queue every test starts from: a song of every kind. */
const std::vector<std::string> QUEUE = {LARGO, TANEC, SWIAT, ZORBA, MERRY, UNTITLED, VIE, AIRBAG, SOWHAT};

testsupport::mpdserveroptions nameslibrary()
{
    testsupport::mpdserveroptions o;
    o.library = "names";
    o.queue = QUEUE;
    return o;
}

class names : public queueeditbase {
protected:
    names() : queueeditbase(nameslibrary()) {}

    void SetUp() override
    {
        fence = ADDFENCE;
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    /* "POS: ENTRY" as find shows an entry of the cached queue now. */
    printed found(int pos)
    {
        std::string p = std::to_string(pos);
        return info(p + ": " + answer("queue", ("get " + p).c_str()));
    }
};

const std::string NOLATIN = "(no Latin name)";

}

/* The names as the game shows them, in the lists and the queue. */
TEST_F(names, showswhatthegamecannotasitsletters)
{
    struct shown {
        const char *request;
        std::string text;
    } entries[] = {
        {"get 0 %A|%T|%a", "Anton\xEDn Dvor\xE1k|Largo - \"Nov\xFD svet\"...|Symfonie c. 9"},
        {"get 2 %A|%T|%a", "Czeslaw Niemen|Dziwny jest ten swiat|L\xF3" "dz"},
        /* Greek and Japanese: nothing of them shows */
        {"get 3 %A|%T|%a", "unknown artist|unknown title| Live 1992"},
        {"get 4 %A|%T", "unknown artist|unknown title"},
        {"get 4 %f", "/05-merry.flac"},
    };
    for (const shown &e : entries) EXPECT_EQ(answer("queue", e.request), e.text) << e.request;

    struct listcase {
        std::string value;
        std::vector<printed> lines;
    } cases[] = {
        /* the names equal so (both shown as nothing) in the server's
           order; the first letters without their marks */
        {"artists", numberedlines({NOLATIN, NOLATIN, "Anton\xEDn Dvor\xE1k", "Czeslaw Niemen", "Dvor\xE1k Orchestra",
                                   "\xC9" "dith Piaf", "M\xE5neskin", "Miles Davis", "\xD3lafur Arnalds", "Radiohead"})},
        {"albums", numberedlines({"Caf\xE9 Classics", "Kind of Blue", "Live 1992", "L\xF3" "dz", "OK Computer",
                                  "Symfonie c. 9", "Tance"})},
        {"ls", numberedlines({NOLATIN + "/", NOLATIN + "/", "Compilation/", "Klasika/", "Polska/", "Radiohead/",
                              "Unsorted/", SOWHAT})},
        /* a folder of Greek letters in a folder, and numbered files by
           their numbers' value */
        {"ls Unsorted", numberedlines({"Unsorted/" + NOLATIN + "/", "Unsorted/Track 9.flac", "Unsorted/Track 10.flac",
                                       "Unsorted/untitled-demo.flac"})},
    };
    for (const listcase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
    }
    /* mpc's view of the same names */
    std::vector<std::string> artists = splitlines(server.mpc({"list", "artist"}));
    EXPECT_EQ(artists.size(), 11u); /* with the untagged songs' empty name */
    EXPECT_EQ(server.mpc({"list", "album", "albumartist", "Various Artists"}), "Caf\xC3\xA9 Classics\n");
}

/* Typed text is compared folded on both sides: case and marks ignored,
   the file's name looked at. */
TEST_F(names, matcheswhatistypedasitisshown)
{
    ASSERT_TRUE(cached(QUEUE.size()));
    struct findcase {
        std::string value;
        std::vector<int> found;
    } cases[] = {
        {"find dvorak", {0, 1}},
        {"find Dvor\xE1k Orch", {1}},
        {"find DVORAK", {0, 1}},
        {"find novy svet", {0}},
        {"find \"nov\xFD svet\"...", {0}},
        {"find largo - ", {0}},
        {"find lodz", {2}},
        {"find czeslaw", {2}},
        {"find untitled", {5}},          /* the untagged song by its file's name */
        {"find 05-merry", {4}},          /* the Japanese one too */
        {"find klasika", {0, 1}},        /* the genre, not the folder */
        {"find edith", {6}},
        {"find live 1992", {3}},
        {"find zorba", {3}},
    };
    for (const findcase &c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<printed> want;
        for (int pos : c.found) want.push_back(found(pos));
        EXPECT_EQ(run(c.value), want) << host.transcript();
    }
    EXPECT_EQ(run("searchplay LODZ"), std::vector<printed>{info("playing 2: " + answer("queue", "get 2"))});
    EXPECT_TRUE(waituntil([&] { return mpcposition(server) == 2; }));

    struct albumscase {
        std::string value;
        std::vector<printed> lines;
    } albums[] = {
        {"albums radiohead", numberedlines({"OK Computer"})},
        {"albums Various Artists", numberedlines({"Caf\xE9 Classics"})},
        {"albums \xE9" "dith piaf", numberedlines({"Caf\xE9 Classics"})},
        {"albums EDITH PIAF", numberedlines({"Caf\xE9 Classics"})},
        {"albums Dvor\xE1k Orchestra", numberedlines({"Tance"})},
        {"albums antonin dvorak", numberedlines({"Symfonie c. 9"})},
        /* the artist whole, not a part of it */
        {"albums dvorak", {info("no albums found for dvorak")}},
    };
    for (const albumscase &c : albums) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
    }
}

/* Every kind of line picked by its number, names the game cannot show
   among them: what it stands for as the server wrote it, checked with
   mpc. */
TEST_F(names, picksbynumberwhatthegamecannotshow)
{
    server.mpc({"save", "mix 10"});
    server.mpc({"save", "Dvo\xC5\x99\xC3\xA1k mix"});
    server.mpc({"save", "mix 2"});
    server.mpc({"save", "\xCE\x9C\xCE\xAF\xCE\xBA\xCE\xB7\xCF\x82"});
    struct pickcase {
        std::string list;
        std::vector<printed> shown; /* the list, if checked */
        std::string value;
        std::vector<printed> lines;
        std::vector<std::string> added;
    } cases[] = {
        {"playlists", numberedlines({NOLATIN, "Dvor\xE1k mix", "mix 2", "mix 10"}), "add #2",
         {info("added 9 songs")}, QUEUE},
        /* the Greek artist, and the Japanese one, by the tags nothing of
           which shows */
        {"artists", {}, "add #1", {info("added 1 song")}, {ZORBA}},
        {"artists", {}, "add #2", {info("added 1 song")}, {MERRY}},
        {"artists", {}, "add #5", {info("added 1 song")}, {TANEC}},
        /* a compilation by its album artist: the whole album; the same
           album of one of its artists: that artist's song of it */
        {"albums various artists", {}, "add #1", {info("added 3 songs")}, {VIE, NEAR, ZITTI}},
        {"albums \xD3lafur Arnalds", numberedlines({"Caf\xE9 Classics"}), "add #1", {info("added 1 song")}, {NEAR}},
        {"albums", {}, "add #3", {info("added 1 song")}, {ZORBA}}, /* Live 1992 */
        {"ls", {}, "add #1", {info("added 1 song")}, {ZORBA}},     /* the Greek folder */
        {"ls", {}, "add #2", {info("added 1 song")}, {MERRY}},     /* the Japanese one */
        {"ls Unsorted", {}, "add #1", {info("added 1 song")},
         {"Unsorted/\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC/nostos.flac"}},
        {"ls Unsorted", {}, "add #3", {info("added 1 song")}, {"Unsorted/Track 10.flac"}},
    };
    for (const pickcase &c : cases) {
        SCOPED_TRACE(c.list + ", " + c.value);
        server.setqueue({});
        ASSERT_TRUE(cached(0));
        std::vector<printed> shown = run(c.list);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown) << host.transcript();
        }
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
        EXPECT_EQ(files(), c.added);
        EXPECT_TRUE(cached(c.added.size()));
    }

    /* ls, albums, load and rm by number, the messages naming the line as
       shown */
    ASSERT_EQ(run("ls").size(), 8u);
    EXPECT_EQ(run("ls #2"), numberedlines({"(no Latin name)/05-merry.flac"}));
    ASSERT_EQ(run("artists").size(), 10u);
    EXPECT_EQ(run("albums #1"), numberedlines({"Live 1992"}));
    ASSERT_EQ(run("artists").size(), 10u);
    EXPECT_EQ(run("albums #2"), std::vector<printed>{info("no albums found for (no Latin name)")});
    server.setqueue({});
    ASSERT_EQ(run("playlists").size(), 4u);
    EXPECT_EQ(run("load #3"), std::vector<printed>{info("added 9 songs")});
    EXPECT_EQ(files(), QUEUE);
    EXPECT_EQ(run("rm #1"), std::vector<printed>{info("removed (no Latin name)")});
    EXPECT_EQ(run("rm #2"), std::vector<printed>{info("removed Dvor\xE1k mix")});
    std::vector<std::string> left = splitlines(server.mpc({"lsplaylists"}));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"mix 10", "mix 2"}));
}
