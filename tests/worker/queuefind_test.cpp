/* "queue find" on the cached queue, from the inside: which tags count, the
   case folding within ISO-8859-1, the text as the entry shows it, and the
   first ten lines with the count of the rest.  Songs come from
   libmpdclient's own parsers. */
#include "present/songstate.h"

#include "mpdtypes.h"
#include "shell/state.h"
#include "worker/music/queueedit.h"

#include <mpd/client.h>

#include <string>
#include <vector>

using namespace melodeck;

namespace {

class queuefind : public presentstate {
protected:
    /* The lines of one search, without the plug-in's name; every one
       through conprintsafe as information. */
    std::vector<std::string> find(const std::string &text)
    {
        hostlines.clear();
        EXPECT_TRUE(mpdqueuefind(text.c_str()));
        return infotexts();
    }

    /* The positions the lines of a search show, -1 for a line without
       one. */
    std::vector<int> positions(const std::string &text)
    {
        std::vector<int> out;
        for (const std::string &line : find(text)) {
            size_t colon = line.find(": ");
            bool digits = colon != std::string::npos && colon > 0 &&
                          line.find_first_not_of("0123456789") == colon;
            out.push_back(digits ? std::stoi(line.substr(0, colon)) : -1);
        }
        return out;
    }

    void add(const songpairs &pairs) { addqueue(makesong(pairs)); }
};

}

TEST_F(queuefind, theentrytextasqueuegetshowsit)
{
    add({{"Artist", "Foo"}, {"Title", "Bar"}, {"Album", "Baz"}, {"Time", "200"}});
    add({{"Artist", "Bj\xC3\xB6rk"}, {"Title", "J\xC3\xB3ga"}, {"Album", "Homogenic"}, {"Time", "300"}});
    EXPECT_EQ(find("j\xD3GA"), std::vector<std::string>{"1: \f7Homogenic: \f7Bj\xF6rk | J\xF3ga \f9[5:00]\fr"});
    /* Echoed as typed. */
    EXPECT_EQ(find("Zz\xC9"), std::vector<std::string>{"no songs found for Zz\xC9"});
}

TEST_F(queuefind, thetagsthatcount)
{
    add({{"Artist", "artist-x"}});                               /* 0 */
    add({{"Title", "title-x"}});                                 /* 1 */
    add({{"Album", "album-x"}});                                 /* 2 */
    add({{"Comment", "comment-x"}});                             /* 3 */
    add({{"Track", "track-x"}});                                 /* 4 */
    add({{"Genre", "genre-x"}});                                 /* 5 */
    add({{"Composer", "composer-x"}, {"AlbumArtist", "aa-x"}}); /* 6: shown nowhere */
    add({{"Artist", "first"}, {"Artist", "second-x"}});         /* 7: the first value only */
    add({{"Name", "name-x"}});                                   /* 8 */
    EXPECT_EQ(positions("-x"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    /* The file's name counts, its folder not; a stream's whole URL. */
    EXPECT_EQ(positions("test.flac"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(positions("music"), std::vector<int>{-1});
    add({{"file", "http://radio.example/music/live"}, {"Title", "Live"}}); /* 9 */
    add({{"file", "Unsorted/Dvo\xC5\x99\xC3\xA1k \xE2\x80\x93 Largo.ogg"}}); /* 10 */
    EXPECT_EQ(positions("music"), std::vector<int>{9});
    EXPECT_EQ(positions("dvorak - largo"), std::vector<int>{10});
    EXPECT_EQ(positions("unsorted"), std::vector<int>{-1});
}

TEST_F(queuefind, foldswithinlatin1)
{
    /* UTF-8 tags: ÀÉÎÕÜ, ×, ÷, Þ, ß and ÿ, the last two without a capital
       in ISO-8859-1; case and marks are ignored. */
    add({{"Artist", "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C"}}); /* 0 */
    add({{"Artist", "a\xC3\x97" "b"}});                           /* 1: × */
    add({{"Artist", "a\xC3\xB7" "b"}});                           /* 2: ÷ */
    add({{"Artist", "\xC3\x9E" "orn"}});                          /* 3: Þ */
    add({{"Artist", "Stra\xC3\x9F" "e"}});                        /* 4: ß */
    add({{"Artist", "\xC3\xBF"}});                                /* 5: ÿ */
    add({{"Artist", "ABCXYZ @[`{"}});                             /* 6 */
    add({{"Title", "Largo \xE2\x80\x93 \xE2\x80\x9CNov\xC3\xBD sv\xC4\x9Bt\xE2\x80\x9D"}}); /* 7 */
    add({{"Artist", "Antonin Dvo\xC5\x99\xC3\xA1k"}});                 /* 8 */
    struct foldcase {
        std::string text;
        std::vector<int> found;
    } cases[] = {
        {"\xE0\xE9\xEE\xF5\xFC", {0}},    /* àéîõü */
        {"\xC0\xE9\xCE\xF5\xDC", {0}},    /* mixed */
        {"aeiou", {0}},                   /* marks ignored */
        {"AEIO\xDB", {0}},
        {"a\xD7" "b", {1}},               /* × is no capital of ÷ */
        {"A\xF7" "B", {2}},
        {"\xFE" "ORN", {3}},              /* þ finds Þ */
        {"STRA\xDF" "E", {4}},
        {"\xFF", {5, 6, 7}},               /* ÿ finds y, and ý */
        {"abcxyz @[`{", {6}},             /* the neighbours of the letters stay */
        {"ABCXYZ @{`[", {-1}},
        /* what ISO-8859-1 lacks, as the game shows it */
        {"largo - \"novy svet\"", {7}},
        {"dvorak", {8}},
        {"Dvor\xE1k", {8}},
    };
    for (const foldcase &c : cases) EXPECT_EQ(positions(c.text), c.found) << showbytes(c.text);
}

TEST_F(queuefind, inthetextasitconverts)
{
    /* What the host cannot show is not there: the euro sign and the Greek
       letters drop out of the entry's text, and so out of the search. */
    add({{"Title", "a\xE2\x82\xAC" "b"}});
    add({{"Artist", "\xCE\x9C\xCF\x80"}, {"Title", "x"}});
    EXPECT_EQ(positions("ab"), std::vector<int>{0});
    EXPECT_EQ(positions("\xE2\x82\xAC"), std::vector<int>{-1});
    /* A long comment (as long as an entry keeps), the text at its very
       end. */
    add({{"Comment", std::string(8000, 'c') + "needle"}});
    EXPECT_EQ(positions("NEEDLE"), std::vector<int>{2});
    EXPECT_EQ(positions(std::string(300, 'c')), std::vector<int>{2});
}

TEST_F(queuefind, thefirsttenandthecountoftherest)
{
    for (int i = 0; i < 25; i++) add({{"Title", i % 2 ? "odd" : "even"}});
    std::vector<std::string> even = find("EVEN");
    ASSERT_EQ(even.size(), 11u);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(even[i], std::to_string(2 * i) + ": \f7unknown album: \f7unknown artist | even \f9[0:00]\fr");
    EXPECT_EQ(even[10], "and 3 more (queue more)");
    /* Ten exactly: no count after them. */
    for (int i = 0; i < 5; i++) mpdentryfree(mpdqueue.pop());
    std::vector<std::string> ten = find("EVEN");
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.back().substr(0, 4), "18: ");
    /* The words the format puts in for a missing tag are not the entry's. */
    EXPECT_EQ(find("unknown"), std::vector<std::string>{"no songs found for unknown"});
}
