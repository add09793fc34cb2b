/* The list kept for "queue more", from the inside: pages and their last
   line, the bound on what is kept, the order of a sorted list, the
   conversion of the server's text, and forgetting. */
#include "present/songstate.h"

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
        /* each line its text, a NUL and its group byte */
        {"bytes", 30000, 198, MPDLIST_MAXBYTES / 200},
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

/* By group first, then ignoring case within ISO-8859-1, then byte by
   byte; a name that is the start of another comes first.  The capitals
   of ISO-8859-1 sort as their small letters, the sign between them
   (\xD7) as itself. */
TEST_F(keptlist, sortsbygroupthenname)
{
    mpdlistbegin(50);
    const char *songs[] = {"b", "\xE9", "B", "a", "\xC0", "ab", "\xE0", "z", "\xC9", "Z", "\xD7", "\xF7"};
    for (const char *s : songs) mpdlistadd(s, 1);
    mpdlistadd("zz/", 0);
    mpdlistadd("AA/", 0);
    mpdlistsort();
    EXPECT_EQ(page(true), (std::vector<std::string>{"AA/", "zz/", "a", "ab", "B", "b", "Z", "z", "\xD7", "\xC0", "\xE0",
                                                "\xC9", "\xE9", "\xF7"}));
}

/* The server's UTF-8, converted; a text of which nothing converts is left
   out, one that converts in part is kept as far as it converts. */
TEST_F(keptlist, convertsfromutf8)
{
    mpdlistbegin(10);
    mpdlistaddutf8("Bj\xC3\xB6rk");
    mpdlistaddutf8("\xCE\x9C\xCF\x80");
    mpdlistaddutf8("");
    mpdlistaddutf8("Caf\xC3\xA9 \xE2\x82\xAC");
    mpdlistaddutf8(std::string(400, 'x').c_str());
    EXPECT_EQ(mpdlistlength(), 3u);
    EXPECT_EQ(page(true), (std::vector<std::string>{"Bj\xF6rk", "Caf\xE9 ", std::string(259, 'x')}));
}
