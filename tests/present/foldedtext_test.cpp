/* The server's text against what the player typed, both folded: a table of
   cases for the search and the comparison of names, and the search beside
   its definition (the conversion, the folding, then a plain search) on
   random text. */
#include "songstate.h"

#include "present/decodeutf8.h"
#include "present/foldedtext.h"

#include <random>
#include <string.h>

using namespace melodeck;

namespace {

bool contains(const std::string &text, const std::string &typed)
{
    mpdfoldedneedle needle;
    mpdfoldneedle(needle, typed.c_str());
    const unsigned char *p = (const unsigned char *)text.data();
    return mpdfoldedcontains(p, p + text.size(), needle);
}

bool equals(const std::string &text, const std::string &typed)
{
    mpdfoldedneedle needle;
    mpdfoldneedle(needle, typed.c_str());
    return mpdfoldedequals(text.c_str(), needle);
}

struct matchcase {
    const char *name;
    std::string text;  /* the server's UTF-8 */
    std::string typed; /* in the game's ISO-8859-1 */
    bool found;
};

const matchcase containscases[] = {
    {"case", "Radiohead", "radioHEAD", true},
    {"marks", "Antonín Dvo\xC5\x99\xC3\xA1k", "dvorak", true},
    {"marksinthetyped", "Antonin Dvorak", "Dvor\xE1k", true},
    {"typedasshown", "Dvo\xC5\x99\xC3\xA1k", "DVOR\xC1K", true},
    {"latin1case", "\xC3\x89" "dith Piaf", "\xE9" "dith", true},
    {"latin1marks", "\xC3\x89" "dith Piaf", "EDITH", true},
    {"acapital", "Bj\xC3\xB6rk", "BJ\xD6RK", true},
    {"strokes", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "lodz", true},
    {"ligature", "\xC5\x92uvre", "oeuvre", true},
    {"insidealigature", "c\xC5\x93ur", "eur", true},
    {"aligatureat the end", "c\xC5\x93", "coe", true},
    {"oneletterofaligature", "\xC5\x93", "e", true},
    {"acrossaligature", "c\xC5\x93ur", "cour", false},
    {"dash", "Largo \xE2\x80\x93 Allegro", "largo - allegro", true},
    {"quotes", "\xE2\x80\x9CNov\xC3\xBD sv\xC4\x9Bt\xE2\x80\x9D", "\"novy svet\"", true},
    {"ellipsis", "Wait\xE2\x80\xA6", "wait...", true},
    {"ellipsisbegun", "Wait\xE2\x80\xA6", "..", true},
    {"space", "Mix\xE3\x80\x80" "2", "mix 2", true},
    /* what the game does not show is not there, so the text around it
       meets */
    {"droppedbetween", "a\xCE\xA9" "b", "ab", true},
    {"greek", "\xCE\x9C\xCF\x80", "\xB5", false},
    /* a combining mark is dropped, its letter kept */
    {"combining", "Cafe\xCC\x81", "caf\xE9", true},
    {"noletterwithoutitsmark", "Caf\xC3\xA9", "cafe\xB4", false},
    {"firstnotascii", "M\xC3\xB8ller", "\xD8L", true},
    {"firstnotasciiafold", "\xC7\xBE", "\xF8", true}, /* O with stroke and acute */
    {"firstnotasciinone", "Moller", "\xF8", false},
    {"notthere", "Foo Bar", "zzzz", false},
    {"longerthanthetext", "Foo", "Foo Bar", false},
    {"empty", "Foo", "", true},
    {"attheend", std::string(100, 'x') + "needle", "NEEDLE", true},
    {"thewholetext", "needle", "needle", true},
    /* a NUL between two values is a border */
    {"acrossanul", std::string("ab\0cd", 5), "bc", false},
    {"afteranul", std::string("ab\0cd", 5), "cd", true},
    {"brokensequence", "a\xC3" "bc", "abc", true},
    {"straybyte", "a\x80" "bc", "abc", true},
    {"cutattheend", "abc\xE2\x80", "abc", true},
    {"cutbeforethetext", "ab\xE2\x80", "abx", false},
    {"overlong", "a\xE0\x85\x99" "b", "ab", true},
};

const matchcase equalscases[] = {
    {"case", "Radiohead", "radiohead", true},
    {"marks", "Dvo\xC5\x99\xC3\xA1k", "dvorak", true},
    {"shown", "Dvo\xC5\x99\xC3\xA1k", "Dvor\xE1k", true},
    {"apart", "Dvo\xC5\x99\xC3\xA1k Orchestra", "dvorak", false},
    {"shorter", "Dvo\xC5\x99", "dvorak", false},
    /* the blanks left around what shows are not compared */
    {"blanksaround", "\xCE\x96\xCF\x89\xCE\xBD\xCF\x84\xCE\xB1\xCE\xBD\xCE\xAC Live 1992 \xCE\xA9", "live 1992", true},
    {"blanksinside", "Live  1992", "live 1992", false},
    {"nothingshown", "\xCE\x9C\xCF\x80", "", true},
    {"empty", "", "", true},
    {"emptytyped", "Foo", "", false},
    {"ligature", "\xC5\x92uvre", "oeuvre", true},
};

void PrintTo(const matchcase &c, std::ostream *os)
{
    *os << c.name;
}

class foldedcontains : public ::testing::TestWithParam<matchcase> {};
class foldedequals : public ::testing::TestWithParam<matchcase> {};

std::string casename(const ::testing::TestParamInfo<matchcase> &info)
{
    std::string name;
    for (const char *p = info.param.name; *p; p++)
        if (*p != ' ') name += *p;
    return name;
}

}

TEST_P(foldedcontains, finds)
{
    const matchcase &c = GetParam();
    EXPECT_EQ(contains(c.text, c.typed), c.found) << showbytes(c.text) << " / " << showbytes(c.typed);
}

TEST_P(foldedequals, compares)
{
    const matchcase &c = GetParam();
    EXPECT_EQ(equals(c.text, c.typed), c.found) << showbytes(c.text) << " / " << showbytes(c.typed);
}

INSTANTIATE_TEST_SUITE_P(cases, foldedcontains, ::testing::ValuesIn(containscases), casename);
INSTANTIATE_TEST_SUITE_P(cases, foldedequals, ::testing::ValuesIn(equalscases), casename);

namespace {

/* The definition: the text converted as the game shows it, folded, then
   searched. */
bool reference(const std::string &text, const std::string &typed)
{
    std::string converted(text.size() + 1, '\0');
    size_t n = decodeutf8((unsigned char *)&converted[0], converted.size(), (const unsigned char *)text.data(),
                          text.size(), 0);
    converted.resize(n);
    std::string needle = typed.substr(0, FIXEDSTR_SIZE - 1);
    for (char &c : converted) c = (char)mpdfoldlatin1((unsigned char)c);
    for (char &c : needle) c = (char)mpdfoldlatin1((unsigned char)c);
    return converted.find(needle) != std::string::npos;
}

void appendutf8(std::string &s, unsigned cp)
{
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | cp >> 6);
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xE0 | cp >> 12);
        s += (char)(0x80 | (cp >> 6 & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
}

}

/* Random text of few letters, so that matches are frequent, with
   accented and folded forms of them, what does not show, and now and
   then a broken byte or a NUL; the needles are pieces of the shown text
   typed back in either case, or random.  The search agrees with its
   definition on every one. */
TEST(foldedtext, agreeswiththeconversionandasearch)
{
    std::mt19937 rng(36);
    const unsigned pool[] = {'a', 'e', 'o', 'A', 'O', ' ', '-', 0xE9, 0xC9, 0xF6, 0xF8, 0x153, 0x152, 0x117,
                             0x1EC7, 0x2013, 0x2026, 0x3A9, 0x301, 0x3000, 0x65E5};
    for (int round = 0; round < 20000; round++) {
        std::string text;
        int count = 1 + rng() % 24;
        for (int i = 0; i < count; i++) {
            switch (rng() % 40) {
            case 0: text += '\x80'; break;   /* stray */
            case 1: text += '\xE2'; break;   /* broken or cut */
            case 2: text += '\0'; break;     /* a border */
            default: appendutf8(text, pool[rng() % (sizeof pool / sizeof pool[0])]);
            }
        }
        std::string typed;
        if (rng() % 3) {
            std::string shown(text.size() + 1, '\0');
            shown.resize(decodeutf8((unsigned char *)&shown[0], shown.size(), (const unsigned char *)text.data(),
                                    text.size(), 0));
            if (shown.empty()) continue;
            size_t from = rng() % shown.size();
            typed = shown.substr(from, 1 + rng() % (shown.size() - from));
            for (char &c : typed)
                if (rng() % 2 && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        } else {
            for (int i = 1 + rng() % 4; i > 0; i--) typed += "aeo\xE9\xF6\xF8-. "[rng() % 9];
        }
        if (typed.find('\0') != std::string::npos) typed.resize(typed.find('\0'));
        ASSERT_EQ(contains(text, typed), reference(text, typed)) << showbytes(text) << " / " << showbytes(typed);
    }
}
