/* The lists kept for "queue more" and "#N", from the inside: pages and
   their last line, the numbers, the bound on what is kept, the order of a
   sorted list, the names shown, the picks by number, and forgetting. */
#include "present/songstate.h"

#include "hostapi.h"
#include "mpdtypes.h"
#include "worker/music/keptlist.h"

#include <string>
#include <vector>

using namespace melodeck;

namespace {

class keptlist : public presentstate {
protected:
    void TearDown() override
    {
        mpdlistforget();
        presentstate::TearDown();
    }

    /* The lines of the new list's first page, or of the kept list's
       next, without the plug-in's name; every one through conprintsafe
       as information. */
    std::vector<std::string> page(bool first = false)
    {
        hostlines.clear();
        if (first)
            mpdlistshow();
        else
            mpdlistpage();
        return infotexts();
    }

    /* The new list shown, and every page to the end: the lines in order,
       and the last lines of the pages. */
    void pageall(std::vector<std::string> &lines, std::vector<std::string> &tails)
    {
        for (bool first = true;; first = false) {
            std::vector<std::string> p = page(first);
            if (p == std::vector<std::string>{"no more"}) return;
            for (const std::string &l : p)
                if (l.compare(0, 4, "and ") == 0)
                    tails.push_back(l);
                else
                    lines.push_back(l);
        }
    }
};

std::string numbered(int i)
{
    return "line " + std::to_string(i);
}

}

TEST_F(keptlist, pagesandtheirlastline)
{
    EXPECT_EQ(page(), std::vector<std::string>{"no more"});
    struct pagecase {
        int lines, pagesize;
        std::vector<std::string> tails; /* the last line of each page that has one */
    } cases[] = {
        {0, 20, {}},
        {1, 20, {}},
        {20, 20, {}},
        {21, 20, {"and 1 more (queue more)"}},
        {45, 20, {"and 25 more (queue more)", "and 5 more (queue more)"}},
        {30, 10, {"and 20 more (queue more)", "and 10 more (queue more)"}},
    };
    for (const pagecase &c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines by " + std::to_string(c.pagesize));
        mpdlistbegin(c.pagesize);
        for (int i = 0; i < c.lines; i++) mpdlistadd(numbered(i).c_str());
        EXPECT_EQ(mpdlistlength(), (unsigned)c.lines);
        std::vector<std::string> lines, tails;
        pageall(lines, tails);
        ASSERT_EQ(lines.size(), (size_t)c.lines);
        for (int i = 0; i < c.lines; i++) EXPECT_EQ(lines[i], numbered(i));
        EXPECT_EQ(tails, c.tails);
        EXPECT_EQ(page(), std::vector<std::string>{"no more"});
    }
    /* A new list replaces the kept one once shown; a list abandoned
       leaves it; forgetting ends both. */
    mpdlistbegin(2);
    for (int i = 0; i < 5; i++) mpdlistadd(numbered(i).c_str());
    EXPECT_EQ(page(true), (std::vector<std::string>{"line 0", "line 1", "and 3 more (queue more)"}));
    mpdlistbegin(2);
    mpdlistadd("abandoned");
    EXPECT_EQ(mpdlistlength(), 1u);
    mpdlistdrop();
    EXPECT_EQ(page(), (std::vector<std::string>{"line 2", "line 3", "and 1 more (queue more)"}));
    mpdlistbegin(2);
    mpdlistadd("other");
    /* filling the new one leaves the kept one's pages */
    EXPECT_EQ(page(), std::vector<std::string>{"line 4"});
    EXPECT_EQ(page(true), std::vector<std::string>{"other"});
    EXPECT_EQ(page(), std::vector<std::string>{"no more"});
    mpdlistbegin(2);
    for (int i = 0; i < 3; i++) mpdlistadd(numbered(i).c_str());
    mpdlistforget();
    EXPECT_EQ(mpdlistlength(), 0u);
    EXPECT_EQ(page(), std::vector<std::string>{"no more"});
}

/* At most 100,000 lines and 4 MB are kept; the lines past the bound are
   counted, said at the end without the hint, and none kept is lost or
   shown twice. */
TEST_F(keptlist, boundedinlinesandbytes)
{
    struct boundcase {
        const char *name;
        unsigned lines;
        size_t length;
        unsigned kept;
    } cases[] = {
        {"lines", MPDLIST_MAXLINES + 7, 5, MPDLIST_MAXLINES},
        /* each line its kind and flag bytes, its text and a NUL, and the
           empty name and artist of a line that stands for nothing */
        {"bytes", 30000, 195, MPDLIST_MAXBYTES / 200},
    };
    for (const boundcase &c : cases) {
        SCOPED_TRACE(c.name);
        mpdlistbegin(MPDLIST_PAGE);
        for (unsigned i = 0; i < c.lines; i++) {
            std::string line = std::to_string(i);
            line.resize(c.length, '.');
            mpdlistadd(line.c_str());
        }
        EXPECT_EQ(mpdlistlength(), c.lines);
        std::vector<std::string> lines, tails;
        pageall(lines, tails);
        ASSERT_EQ(lines.size(), c.kept);
        for (unsigned i = 0; i < c.kept; i += 997) EXPECT_EQ(lines[i].substr(0, lines[i].find('.')), std::to_string(i));
        EXPECT_EQ(lines.back().substr(0, lines.back().find('.')), std::to_string(c.kept - 1));
        ASSERT_FALSE(tails.empty());
        EXPECT_EQ(tails.front(), "and " + std::to_string(c.lines - MPDLIST_PAGE) + " more (queue more)");
        EXPECT_EQ(tails.back(), "and " + std::to_string(c.lines - c.kept) + " more");
        EXPECT_EQ(tails.size(), (c.kept + MPDLIST_PAGE - 1) / MPDLIST_PAGE);
    }
}

/* By group first, then as a player reads the names: case and marks
   ignored within ISO-8859-1 (the sign between the capitals, \xD7, and
   the one between the small letters, \xF7, as themselves), a name that
   is the start of another first, names equal so in the server's order. */
TEST_F(keptlist, sortsbygroupthenname)
{
    mpdlistbegin(50);
    const char *songs[] = {"b", "\xC3\xA9", "B", "a", "\xC3\x80", "ab", "\xC3\xA0", "z", "\xC3\x89", "Z", "\xC3\x97", "\xC3\xB7"};
    for (const char *s : songs) mpdlistaddname(MPDLINE_SONG, s);
    mpdlistaddname(MPDLINE_FOLDER, "zz");
    mpdlistaddname(MPDLINE_FOLDER, "AA");
    mpdlistsort();
    EXPECT_EQ(page(true), (std::vector<std::string>{"AA/", "zz/", "a", "\xC0", "\xE0", "ab", "b", "B", "\xE9", "\xC9", "z",
                                                "Z", "\xD7", "\xF7"}));
}

/* A run of digits sorts by its value, leading zeros not counted; what
   follows it decides between equal ones, and names equal so keep the
   server's order.  Names that begin with an accented letter sort with
   its letter. */
TEST_F(keptlist, sortsnumbersbytheirvalue)
{
    mpdlistbegin(50);
    const char *names[] = {"mix 10", "Mix 2", "mix 02", "Track 10", "Track 9", "Track 9b", "Track 09a", "mix 1",
                           "2", "10", "1 0", "Miles Davis", "M\xC3\xA5neskin", "\xC3\x89\x64ith Piaf", "Edith",
                           "\xC3\x93lafur Arnalds", "Zoo", "mix 18446744073709551616", "mix 18446744073709551615"};
    for (const char *n : names) mpdlistaddname(MPDLINE_PLAYLIST, n);
    mpdlistsort();
    EXPECT_EQ(page(true), (std::vector<std::string>{"1 0", "2", "10", "Edith", "\xC9" "dith Piaf", "M\xE5neskin",
                                                "Miles Davis", "mix 1", "Mix 2", "mix 02", "mix 10",
                                                "mix 18446744073709551615", "mix 18446744073709551616",
                                                "\xD3lafur Arnalds", "Track 9", "Track 09a", "Track 9b", "Track 10",
                                                "Zoo"}));
}

/* The server's UTF-8, converted, without the blanks around it; a name or
   a part of a path of which nothing shows reads "(no Latin name)"; a
   line longer than the game's 259 bytes is cut. */
TEST_F(keptlist, showsthenames)
{
    struct namecase {
        mpdlinekind kind;
        std::string name;
        std::string shown;
    } cases[] = {
        {MPDLINE_ARTIST, "Bj\xC3\xB6rk", "Bj\xF6rk"},
        {MPDLINE_ARTIST, "\xCE\x9C\xCF\x80", "(no Latin name)"},
        {MPDLINE_ARTIST, "\xCE\x9C\xCF\x80 \xCE\x9C", "(no Latin name)"},
        {MPDLINE_ALBUM, "\xCE\x96\xCF\x89\xCE\xBD\xCF\x84\xCE\xB1\xCE\xBD\xCE\xAC Live 1992", "Live 1992"},
        {MPDLINE_PLAYLIST, "", "(no Latin name)"},
        {MPDLINE_ARTIST, "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9"},
        {MPDLINE_ARTIST, std::string(400, 'x'), std::string(259, 'x')},
        {MPDLINE_FOLDER, "Unsorted", "Unsorted/"},
        {MPDLINE_FOLDER, "\xCE\x9C\xCF\x80", "(no Latin name)/"},
        {MPDLINE_FOLDER, "Unsorted/\xE6\x97\xA5\xE6\x9C\xAC", "Unsorted/(no Latin name)/"},
        {MPDLINE_SONG, "Unsorted/\xE6\x97\xA5\xE6\x9C\xAC.flac", "Unsorted/(no Latin name).flac"},
        {MPDLINE_SONG, "\xCE\x9C/Caf\xC3\xA9/01 \xCE\x9C.ogg", "(no Latin name)/Caf\xE9/01 .ogg"},
        {MPDLINE_SONG, "a/.hidden", "a/.hidden"},
        {MPDLINE_SONG, "extra/06-sixth.flac", "extra/06-sixth.flac"},
    };
    mpdlistbegin(50, true);
    for (const namecase &c : cases) mpdlistaddname(c.kind, c.name.c_str());
    std::vector<std::string> want;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
        want.push_back((std::to_string(i + 1) + ": " + cases[i].shown).substr(0, 259));
    EXPECT_EQ(page(true), want);
}

/* A numbered list numbers its lines from 1, "queue more" going on with
   the numbers; a list that is not numbered (a find's) shows its lines as
   they are. */
TEST_F(keptlist, numbersacrosspages)
{
    mpdlistbegin(20, true);
    for (int i = 0; i < 45; i++) mpdlistaddname(MPDLINE_ARTIST, numbered(i).c_str());
    std::vector<std::string> lines, tails;
    pageall(lines, tails);
    ASSERT_EQ(lines.size(), 45u);
    for (int i = 0; i < 45; i++) EXPECT_EQ(lines[i], std::to_string(i + 1) + ": " + numbered(i));
    EXPECT_EQ(tails, (std::vector<std::string>{"and 25 more (queue more)", "and 5 more (queue more)"}));

    mpdlistbegin(20);
    mpdlistadd("3: an entry");
    EXPECT_EQ(page(true), std::vector<std::string>{"3: an entry"});
}

namespace {

/* What a pick printed: the plug-in's error lines, through conprintsafe. */
std::vector<std::string> errortexts()
{
    std::vector<std::string> out;
    for (const hostline &l : hostlines) {
        EXPECT_TRUE(l.safe);
        EXPECT_EQ(l.type, MSG_ERROR) << l.text;
        out.push_back(l.text.substr(std::string("melodeck: ").size()));
    }
    hostlines.clear();
    return out;
}

struct pickcase {
    const char *text;
    unsigned kinds;
    mpdpick outcome;
    std::string said;   /* the error printed */
    std::string name;   /* what the line found stands for */
};

void expectpicks(const std::vector<pickcase> &cases)
{
    for (const pickcase &c : cases) {
        SCOPED_TRACE(c.text);
        hostlines.clear();
        mpdlistline line;
        EXPECT_EQ(mpdlistpick(c.text, c.kinds, line), c.outcome);
        std::vector<std::string> said = errortexts();
        EXPECT_EQ(said, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
        if (c.outcome == MPDPICK_FOUND) {
            EXPECT_EQ(line.name, c.name);
        }
    }
}

}

/* "#N" picks line N of the last numbered list shown, whatever was shown
   after it that is not numbered, with what it stands for as the server
   gave it; a number past the list, a line of another kind, or no list
   since the lists were forgotten is refused with its error; any other
   text is no number. */
TEST_F(keptlist, picksbynumber)
{
    expectpicks({
        {"#1", MPDLINES_NAMED, MPDPICK_REFUSED, "error: no list", ""},
        {"Bj\xF6rk", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
    });

    mpdlistbegin(2, true);
    mpdlistaddname(MPDLINE_ALBUM, "\xE6\x97\xA5\xE6\x9C\xAC", "\xC3\x96konom", true);
    mpdlistaddname(MPDLINE_ALBUM, "Extras", "\xC3\x96konom", false);
    mpdlistaddname(MPDLINE_ALBUM, "Homogenic");
    mpdlistsort();
    page(true);
    /* the empty list filled, abandoned and replaced by a find's leave the
       numbered one to pick from */
    mpdlistbegin(2, true);
    mpdlistaddname(MPDLINE_ARTIST, "abandoned");
    mpdlistdrop();
    mpdlistbegin(10);
    mpdlistadd("0: found");
    EXPECT_EQ(page(true), std::vector<std::string>{"0: found"});
    expectpicks({
        {"#1", MPDLINES_NAMED, MPDPICK_FOUND, "", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"#2", MPDLINES_NAMED, MPDPICK_FOUND, "", "Extras"},
        {"#03", MPDLINES_NAMED, MPDPICK_FOUND, "", "Homogenic"},
        {"#0", MPDLINES_NAMED, MPDPICK_REFUSED, "error: no such line 0", ""},
        {"#4", MPDLINES_NAMED, MPDPICK_REFUSED, "error: no such line 4", ""},
        {"#99999999999999999999", MPDLINES_NAMED, MPDPICK_REFUSED, "error: no such line 99999999999999999999", ""},
        {"#2", MPDLINES_FOLDER, MPDPICK_REFUSED, "error: line 2 is not a folder", ""},
        {"#2", MPDLINES_ARTIST, MPDPICK_REFUSED, "error: line 2 is not an artist", ""},
        {"#2", MPDLINES_PLAYLIST, MPDPICK_REFUSED, "error: line 2 is not a playlist", ""},
        {"#", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
        {"#2x", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
        {"# 2", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
        {"#-2", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
        {"2", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
        {"x#2", MPDLINES_NAMED, MPDPICK_NONE, "", ""},
    });
    mpdlistline line;
    ASSERT_EQ(mpdlistpick("#1", MPDLINES_NAMED, line), MPDPICK_FOUND);
    EXPECT_EQ(line.kind, MPDLINE_ALBUM);
    EXPECT_STREQ(line.shown, "(no Latin name)");
    EXPECT_STREQ(line.artist, "\xC3\x96konom");
    EXPECT_TRUE(line.albumartist);
    ASSERT_EQ(mpdlistpick("#3", MPDLINES_NAMED, line), MPDPICK_FOUND);
    EXPECT_STREQ(line.artist, "");
    EXPECT_FALSE(line.albumartist);

    /* the find's list is the one paged; the next numbered list replaces
       both */
    EXPECT_EQ(page(), std::vector<std::string>{"no more"});
    mpdlistbegin(2, true);
    mpdlistaddname(MPDLINE_PLAYLIST, "mine");
    page(true);
    expectpicks({
        {"#1", MPDLINES_PLAYLIST, MPDPICK_FOUND, "", "mine"},
        {"#2", MPDLINES_PLAYLIST, MPDPICK_REFUSED, "error: no such line 2", ""},
    });
    /* an empty list shown is a list, with no line */
    mpdlistbegin(2, true);
    page(true);
    expectpicks({{"#1", MPDLINES_NAMED, MPDPICK_REFUSED, "error: no such line 1", ""}});
    mpdlistforget();
    expectpicks({{"#1", MPDLINES_NAMED, MPDPICK_REFUSED, "error: no list", ""}});
}

/* Lines past the bound are counted, not kept: they cannot be picked. */
TEST_F(keptlist, picksonlywhatwaskept)
{
    mpdlistbegin(MPDLIST_PAGE, true);
    for (unsigned i = 0; i < MPDLIST_MAXLINES + 3; i++) mpdlistaddname(MPDLINE_SONG, std::to_string(i).c_str());
    page(true);
    std::string last = "#" + std::to_string(MPDLIST_MAXLINES);
    std::string past = std::to_string(MPDLIST_MAXLINES + 1);
    expectpicks({
        {last.c_str(), MPDLINES_NAMED, MPDPICK_FOUND, "", std::to_string(MPDLIST_MAXLINES - 1)},
        {("#" + past).c_str(), MPDLINES_NAMED, MPDPICK_REFUSED, "error: no such line " + past, ""},
    });
}
