/* Browsing the library and paging from the game against a real mpd:
   "queue" ls, artists, albums, more, and the pages of find and playlists;
   moving entries, deleting a run of them and removing a saved playlist,
   each checked with mpc; what setparam refuses itself, and what the
   server refuses, which keeps the connection.

   The fence behind each request is a search of the library, which leaves
   the list kept for "queue more" as the request left it. */
#include "musichost.h"

#include <algorithm>

using namespace paramtest;
using namespace musictest;

namespace {

class browse : public queueeditbase {
protected:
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

    /* lines[from, to) as the plug-in prints them, numbered from 1 at
       lines[0]. */
    static std::vector<printed> numbered(const std::vector<std::string> &lines, size_t from, size_t to)
    {
        std::vector<printed> out;
        for (size_t i = from; i < to && i < lines.size(); i++)
            out.push_back(info(std::to_string(i + 1) + ": " + lines[i]));
        return out;
    }

    static std::vector<printed> plus(std::vector<printed> lines, const printed &last)
    {
        lines.push_back(last);
        return lines;
    }
};

const printed NOMORE = info("no more");

}

TEST_F(browse, listsfolders)
{
    /* A saved playlist, which the server lists beside the root's folders,
       is no folder. */
    ASSERT_EQ(run("save mine"), std::vector<printed>{info("saved mine")});
    struct lscase {
        std::string value;
        std::vector<printed> lines;
    } cases[] = {
        {"ls", numberedlines({"extra/", "01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac",
                              "05-fifth.flac"})},
        /* a song by its path, as add takes it */
        {"ls extra", numberedlines({"extra/06-sixth.flac", "extra/07-seventh.flac"})},
        /* a folder as ls shows it */
        {"ls extra/", numberedlines({"extra/06-sixth.flac", "extra/07-seventh.flac"})},
        {"ls /", numberedlines({"extra/", "01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac",
                                "05-fifth.flac"})},
        {"ls nosuch", {info("no such folder nosuch")}},
        {"ls extra/nosuch", {info("no such folder extra/nosuch")}},
    };
    for (const lscase &c : cases) {
        SCOPED_TRACE(c.value);
        size_t from = host.linecount();
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
        stillconnected(from);
    }
    /* What mpc sees in the folders. */
    EXPECT_EQ(server.mpc({"ls", "extra"}), "extra/06-sixth.flac\nextra/07-seventh.flac\n");
    /* The server's own order, with the playlist. */
    std::vector<std::string> root = splitlines(server.mpc({"ls"}));
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root, (std::vector<std::string>{"01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac",
                                              "05-fifth.flac", "extra", "mine"}));
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
}

/* Sorted ignoring case and marks within ISO-8859-1 (Ö with the o); a
   name of which nothing converts (the Greek one) shows as such, the
   untagged song's missing one is left out. */
TEST_F(browse, listsartistsandalbums)
{
    struct listcase {
        std::string value;
        std::vector<printed> lines;
    } cases[] = {
        {"artists", numberedlines({"(no Latin name)", "Bj\xF6rk", "Foo", "\xD6konom", "Sigur R\xF3s"})},
        {"albums", numberedlines({"(no Latin name)", "Extras", "Homogenic", "Takk", "Tests"})},
        {"albums Bj\xF6rk", numberedlines({"Homogenic"})},
        {"albums \xD6konom", numberedlines({"Extras"})},
        {"albums Nobody", {info("no albums found for Nobody")}},
        /* the artist matched ignoring case and marks, and as the album
           artist: a compilation's albums */
        {"albums bj\xF6rk", numberedlines({"Homogenic"})},
        {"albums BJORK", numberedlines({"Homogenic"})},
        {"albums various artists", numberedlines({"Extras"})},
        {"albums okonom", numberedlines({"Extras"})},
        {"albums Bj", {info("no albums found for Bj")}},
    };
    for (const listcase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(run(c.value), c.lines) << host.transcript();
    }
    /* mpc's view of the same library. */
    std::vector<std::string> artists = splitlines(server.mpc({"list", "artist"}));
    std::sort(artists.begin(), artists.end());
    EXPECT_EQ(artists, (std::vector<std::string>{"", "Bj\xC3\xB6rk", "Foo", "Sigur R\xC3\xB3s", "\xC3\x96konom",
                                                 "\xCE\x9C\xCF\x80\xCE\xBF\xCF\x85\xCE\xB6\xCE\xBF\xCF\x8D\xCE\xBA\xCE\xB9"}));
    EXPECT_EQ(server.mpc({"list", "album", "artist", "\xC3\x96konom"}), "Extras\n");
}

/* find by pages of 10 and playlists by pages of 20, to "no more"; "more"
   with no list since the connect. */
TEST_F(browse, pagesthroughfindandplaylists)
{
    EXPECT_EQ(run("more"), std::vector<printed>{NOMORE});

    std::vector<std::string> forty;
    for (int i = 0; i < 8; i++)
        for (const std::string &song : testsupport::mpdserveroptions::testsongs()) forty.push_back(song);
    server.setqueue(forty);
    ASSERT_TRUE(cached(40));
    /* "k": the first three songs of every five (Rock, Björk, Takk), and
       none of the files' names */
    std::vector<printed> matches;
    for (int pos = 0; pos < 40; pos++)
        if (pos % 5 < 3) matches.push_back(found(pos));
    ASSERT_EQ(matches.size(), 24u);
    EXPECT_EQ(run("find k"), plus({matches.begin(), matches.begin() + 10}, info("and 14 more (queue more)")));
    EXPECT_EQ(run("more"), plus({matches.begin() + 10, matches.begin() + 20}, info("and 4 more (queue more)")));
    EXPECT_EQ(run("more"), (std::vector<printed>{matches.begin() + 20, matches.end()}));
    EXPECT_EQ(run("more"), std::vector<printed>{NOMORE});
    EXPECT_EQ(run("more"), std::vector<printed>{NOMORE});

    /* Saved in no order the server keeps; shown by name ignoring case and
       marks, Été with the e, the numbers by their value. */
    std::vector<std::string> names = {"zulu", "Beta", "\xC3\x89t\xC3\xA9", "alpha"};
    for (int i = 41; i >= 0; i--) names.push_back((i < 10 ? "Mix 0" : "Mix ") + std::to_string(i));
    for (const std::string &name : names) server.mpc({"save", name});
    std::vector<std::string> sorted = {"alpha", "Beta", "\xC9t\xE9"};
    for (int i = 0; i < 42; i++) sorted.push_back((i < 10 ? "Mix 0" : "Mix ") + std::to_string(i));
    sorted.push_back("zulu");
    EXPECT_EQ(run("playlists"), plus(numbered(sorted, 0, 20), info("and 26 more (queue more)")));
    EXPECT_EQ(run("more"), plus(numbered(sorted, 20, 40), info("and 6 more (queue more)")));
    EXPECT_EQ(run("more"), numbered(sorted, 40, 46));
    EXPECT_EQ(run("more"), std::vector<printed>{NOMORE});
    EXPECT_EQ(splitlines(server.mpc({"lsplaylists"})).size(), 46u);
    EXPECT_EQ(files(), forty);
}

/* Each list printed replaces the one kept, also an empty one or one that
   needs no second page; the queue's edits after a find leave what it
   found; a disconnect forgets it. */
TEST_F(browse, anewlistreplacesthekeptone)
{
    std::vector<std::string> thirty;
    for (int i = 0; i < 6; i++)
        for (const std::string &song : testsupport::mpdserveroptions::testsongs()) thirty.push_back(song);
    server.setqueue(thirty);
    ASSERT_TRUE(cached(30));
    std::vector<printed> all;
    for (int pos = 0; pos < 30; pos++) all.push_back(found(pos));

    std::vector<printed> ofs; /* the songs with a "k" */
    for (int pos = 0; pos < 30; pos++)
        if (pos % 5 < 3) ofs.push_back(all[pos]);
    ASSERT_EQ(run("find k"), plus({ofs.begin(), ofs.begin() + 10}, info("and 8 more (queue more)")));
    /* The queue changes under the kept list: the next page is what was
       found. */
    EXPECT_EQ(run("del 0"), std::vector<printed>{info("deleted 1 song")});
    ASSERT_TRUE(cached(29));
    EXPECT_EQ(run("more"), (std::vector<printed>{ofs.begin() + 10, ofs.end()}));

    struct replacing {
        const char *value;
        std::vector<printed> lines;
    } lists[] = {
        {"artists", numberedlines({"(no Latin name)", "Bj\xF6rk", "Foo", "\xD6konom", "Sigur R\xF3s"})},
        {"ls extra", numberedlines({"extra/06-sixth.flac", "extra/07-seventh.flac"})},
        {"albums Nobody", {info("no albums found for Nobody")}},
        {"find zz top", {info("no songs found for zz top")}},
        {"playlists", {info("no saved playlists")}},
    };
    for (const replacing &l : lists) {
        SCOPED_TRACE(l.value);
        std::vector<printed> first = run("find k");
        ASSERT_EQ(first.size(), 11u) << host.transcript();
        EXPECT_EQ(first.back(), info("and 7 more (queue more)"));
        EXPECT_EQ(run(l.value), l.lines) << host.transcript();
        EXPECT_EQ(run("more"), std::vector<printed>{NOMORE});
    }
    /* A path the server refuses shows no list: "more" goes on with the
       one shown before. */
    std::vector<printed> now; /* the matches in the queue after "del 0" */
    for (int pos = 0; pos < 29; pos++)
        if (pos < 4 ? pos < 2 : (pos - 4) % 5 < 3) now.push_back(found(pos));
    ASSERT_EQ(run("find k"), plus({now.begin(), now.begin() + 10}, info("and 7 more (queue more)")));
    EXPECT_EQ(run("ls nosuch"), std::vector<printed>{info("no such folder nosuch")});
    EXPECT_EQ(run("more"), (std::vector<printed>{now.begin() + 10, now.end()}));
    /* A new find starts again at its first page. */
    std::vector<printed> first = run("find k");
    EXPECT_EQ(run("find k"), first);
    disconnect();
    connect();
    EXPECT_EQ(run("more"), std::vector<printed>{NOMORE});
}

/* Moves and runs of deletes, checked with mpc against the same edit made
   on a copy, each saying what it did; what the server refuses keeps the
   connection and the commands behind it. */
TEST_F(browse, movesanddeletesruns)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    songs.push_back("extra/06-sixth.flac");
    songs.push_back("extra/07-seventh.flac");
    for (const std::string &song : testsupport::mpdserveroptions::testsongs()) songs.push_back(song);
    server.setqueue(songs);
    ASSERT_TRUE(cached(12));
    struct edit {
        const char *value;
        int from, to; /* a move FROM TO, or the run from-to deleted */
        bool move;
    } edits[] = {
        {"move 0 11", 0, 11, true}, /* first to last */
        {"move 11 0", 11, 0, true}, /* last to first */
        {"move 2 2", 2, 2, true},   /* nowhere */
        {"move 1 3", 1, 3, true},
        {"move 4 2", 4, 2, true},
        /* blanks around the positions, and a run of them between */
        {"move 0 1 ", 0, 1, true},
        {"move 1  0", 1, 0, true},
        {"del 5 ", 5, 5, false},
        {"del  4", 4, 4, false},
        {"del 3-4 ", 3, 4, false},
        {"del 0-1", 0, 1, false},  /* the first two */
        {"del 4-4", 4, 4, false},  /* the last alone */
        {"del 1-2", 1, 2, false},
        /* the server takes a run past the end as far as the end */
        {"del 1-99", 1, 99, false},
        {"del 0-99999999999999999999", 0, 99, false},
    };
    std::vector<std::string> want = files();
    for (const edit &e : edits) {
        SCOPED_TRACE(e.value);
        std::string line;
        if (e.move) {
            std::string moved = want[e.from];
            want.erase(want.begin() + e.from);
            want.insert(want.begin() + e.to, moved);
            line = "moved " + std::to_string(e.from) + " to " + std::to_string(e.to);
        } else {
            size_t before = want.size();
            want.erase(want.begin() + e.from, want.begin() + std::min<size_t>(e.to + 1, want.size()));
            size_t n = before - want.size();
            line = "deleted " + std::to_string(n) + (n == 1 ? " song" : " songs");
        }
        EXPECT_EQ(run(e.value), std::vector<printed>{info(line)}) << host.transcript();
        EXPECT_EQ(files(), want);
        EXPECT_TRUE(cached(want.size()));
    }
    EXPECT_TRUE(want.empty());

    server.setqueue(testsupport::mpdserveroptions::testsongs());
    ASSERT_TRUE(cached(5));
    expectrefused({
        {"move 5 0", "mpd command error (cmd: 29) (Bad song index)"},
        {"move 0 5", "mpd command error (cmd: 29) (Number too large: 5)"},
        {"move 99999999999999999999 0", "mpd command error (cmd: 29) (Bad song index)"},
        {"del 6-6", "mpd command error (cmd: 20) (Bad song index)"},
        {"del 6-99999999999999999999", "mpd command error (cmd: 20) (Bad song index)"},
    });
    /* One past the end is an empty run to the server: nothing deleted,
       nothing refused, as "del 5" alone. */
    EXPECT_EQ(run("del 5-9"), std::vector<printed>{info("deleted 0 songs")});
    EXPECT_EQ(run("del 5"), std::vector<printed>{info("deleted 0 songs")});
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
}

/* A playlist removed can be saved again under its name; an unknown name
   is refused by the server and the connection stays. */
TEST_F(browse, removesaplaylist)
{
    ASSERT_EQ(run("save Soir\xE9" "e"), std::vector<printed>{info("saved Soir\xE9" "e")});
    ASSERT_EQ(run("save other"), std::vector<printed>{info("saved other")});
    EXPECT_EQ(run("rm Soir\xE9" "e"), std::vector<printed>{info("removed Soir\xE9" "e")});
    EXPECT_EQ(server.mpc({"lsplaylists"}), "other\n");
    EXPECT_EQ(run("save Soir\xE9" "e"), std::vector<printed>{info("saved Soir\xE9" "e")});

    size_t from = host.linecount();
    EXPECT_EQ(run("rm nosuch"),
              std::vector<printed>{threaderror("mpd command error (cmd: 30) (No such playlist)")});
    stillconnected(from);
    std::vector<std::string> names = splitlines(server.mpc({"lsplaylists"}));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Soir\xC3\xA9" "e", "other"}));
}

/* setparam's own refusals of the new sub-commands: one reply, result 0,
   nothing queued; what they take without an argument. */
TEST_F(browse, refusedbysetparam)
{
    struct badvalue {
        const char *value;
        const char *reply;
    } cases[] = {
        {"del 3-1", "error: invalid song position"},  {"del 1-", "error: invalid song position"},
        {"del -2", "error: invalid song position"},   {"del 1-2-3", "error: invalid song position"},
        {"del 1 - 2", "error: invalid song position"}, {"del 1 -2", "error: invalid song position"},
        {"del 1--2", "error: invalid song position"}, {"del 1-+2", "error: invalid song position"},
        {"move", "error: missing argument"},          {"move ", "error: missing argument"},
        {"move 1", "error: missing argument"},        {"move 1 ", "error: missing argument"},
        {"move a b", "error: invalid song position"}, {"move 1 2x", "error: invalid song position"},
        {"move -1 2", "error: invalid song position"}, {"move 1  2x", "error: invalid song position"},
        {"move 1 2 3", "error: invalid song position"}, {"move 1-2", "error: missing argument"},
        {"rm", "error: missing argument"},            {"rm  ", "error: missing argument"},
        {"Ls", "error: invalid subcommand"},          {"lsinfo", "error: invalid subcommand"},
        {"artist", "error: invalid subcommand"},      {"More", "error: invalid subcommand"},
    };
    size_t from = host.linecount();
    for (const badvalue &c : cases) {
        setoutcome r = set("queue", c.value);
        EXPECT_EQ(r.result, 0) << c.value;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(c.reply)}) << c.value;
    }
    for (const char *value : {"ls", "artists", "albums", "move 0 1", "rm x", "more", "del 0-1"}) {
        getoutcome a = get("queue", value);
        EXPECT_EQ(a.answer, "error: invalid subcommand") << value;
        EXPECT_TRUE(a.lines.empty()) << value;
    }
    EXPECT_TRUE(fenced(from).empty()) << host.transcript();
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());

    /* "artists" and "more" take no argument: what follows is ignored. */
    EXPECT_EQ(run("artists please"),
              numberedlines({"(no Latin name)", "Bj\xF6rk", "Foo", "\xD6konom", "Sigur R\xF3s"}));
    EXPECT_EQ(run("more please"), std::vector<printed>{NOMORE});
}

namespace {

testsupport::mpdserveroptions generated()
{
    testsupport::mpdserveroptions o;
    o.folder = testsupport::generatedlibrary(150);
    o.queue.clear();
    return o;
}

/* A library of 150 generated songs: 30 artists, folders of 100 and 50. */
class browselibrary : public queueeditbase {
protected:
    browselibrary() : queueeditbase(generated()) {}

    void SetUp() override
    {
        fence = ADDFENCE;
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    /* Every page of a list to "no more", from its first request: the
       lines without their numbers, each checked to be the one after the
       line before, and the last line of each page that has one. */
    void pages(const std::string &value, std::vector<std::string> &lines, std::vector<std::string> &tails)
    {
        std::string request = value;
        for (;;) {
            std::vector<printed> page = run(request);
            if (page == std::vector<printed>{info("no more")}) return;
            ASSERT_FALSE(page.empty()) << request;
            for (const printed &p : page) {
                std::string text = p.text.substr(10); /* "melodeck: " */
                if (text.rfind("and ", 0) == 0) {
                    tails.push_back(text);
                    continue;
                }
                std::string number = std::to_string(lines.size() + 1) + ": ";
                EXPECT_EQ(text.substr(0, number.size()), number);
                lines.push_back(text.substr(number.size()));
            }
            request = "more";
        }
    }
};

/* The game's text of the server's UTF-8, for the Latin-1 letters the
   generated names use. */
std::string latin1(const std::string &utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); i++) {
        unsigned char c = utf8[i];
        if ((c == 0xC3 || c == 0xC2) && i + 1 < utf8.size())
            out += (char)(((unsigned char)utf8[++i] & 0x3F) | (c == 0xC3 ? 0xC0 : 0x80));
        else
            out += (char)c;
    }
    return out;
}

/* Case and marks ignored, for the letters the generated names use. */
unsigned char folded(unsigned char c)
{
    if (c == 0xC4 || c == 0xE4) return 'a';
    if (c == 0xC9 || c == 0xE9) return 'e';
    if (c == 0xD6 || c == 0xF6) return 'o';
    return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
}

/* a comes no later than b, ignoring case and marks (the generated names'
   numbers are all of four digits). */
bool inorder(const std::string &a, const std::string &b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++)
        if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]);
    return a.size() <= b.size();
}

}

/* The artists and a folder of 100 songs through their pages: every name
   the server lists (mpc's view), once, in order. */
TEST_F(browselibrary, pagesthroughartistsandafolder)
{
    std::vector<std::string> artists, tails;
    pages("artists", artists, tails);
    EXPECT_EQ(tails, std::vector<std::string>{"and 10 more (queue more)"});
    ASSERT_EQ(artists.size(), 30u);
    for (size_t i = 1; i < artists.size(); i++) EXPECT_TRUE(inorder(artists[i - 1], artists[i])) << artists[i];
    std::vector<std::string> fromserver;
    for (const std::string &name : splitlines(server.mpc({"list", "artist"}))) fromserver.push_back(latin1(name));
    std::vector<std::string> shown = artists;
    std::sort(shown.begin(), shown.end());
    std::sort(fromserver.begin(), fromserver.end());
    EXPECT_EQ(shown, fromserver);

    std::vector<std::string> folders;
    tails.clear();
    pages("ls gen", folders, tails);
    EXPECT_EQ(folders, (std::vector<std::string>{"gen/000/", "gen/001/"}));
    EXPECT_TRUE(tails.empty());

    std::vector<std::string> songs;
    pages("ls gen/000/", songs, tails);
    EXPECT_EQ(tails, (std::vector<std::string>{"and 80 more (queue more)", "and 60 more (queue more)",
                                               "and 40 more (queue more)", "and 20 more (queue more)"}));
    ASSERT_EQ(songs.size(), 100u);
    for (int i = 0; i < 100; i++) {
        char name[32];
        snprintf(name, sizeof name, "gen/000/%05d.flac", i);
        EXPECT_EQ(songs[i], name);
    }
    EXPECT_EQ(splitlines(server.mpc({"ls", "gen/000"})).size(), 100u);

    /* One artist's album, as mpc finds it. */
    EXPECT_EQ(run("albums Artiste 0001"), numberedlines({"Album 0000"}));
    EXPECT_EQ(server.mpc({"list", "album", "artist", "Artiste 0001"}), "Album 0000\n");
}
