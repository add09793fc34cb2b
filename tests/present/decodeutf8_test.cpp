/* UTF-8 into ISO-8859-1: well-formed input checked against the system's
   iconv, malformed input against the decoder's own rules. */
#include "songstate.h"

#include "present/decodeutf8.h"
#include "present/foldtable.h"

#include <errno.h>
#include <iconv.h>
#include <random>
#include <string.h>

using namespace melodeck;

namespace {

struct decodecase {
    const char *name;
    std::string in;
    std::string out;
};

const decodecase cases[] = {
    {"ascii", "Foo - Bar", "Foo - Bar"},
    {"controlbytes", std::string("\x00\x01\x0C\x7F", 4), std::string("\x00\x01\x0C\x7F", 4)},
    {"latin1", "\xC2\x80\xC2\xA0\xC3\xA9\xC3\xBF", "\x80\xA0\xE9\xFF"},
    {"bjork", "Bj\xC3\xB6rk", "\x42\x6A\xF6\x72\x6B"},
    {"twobyteoutside", "a\xCE\x94" "b\xDF\xBF" "c", "abc"},
    {"threebyte", "a\xE0\xA0\x80" "b\xE2\x82\xAC" "c\xEF\xBF\xBF" "d", "abcd"},
    {"surrogate", "a\xED\xA0\x80" "b", "ab"},
    {"fourbyte", "a\xF0\x90\x80\x80" "b\xF0\x9F\x8E\xB5" "c\xF4\x8F\xBF\xBF" "d", "abcd"},
    {"beyondunicode", "a\xF4\x90\x80\x80" "b\xF7\xBF\xBF\xBF" "c", "abc"},

    /* Stray continuation bytes and the two bytes that never occur. */
    {"straycontinuation", "a\x80" "b\xBF" "c", "abc"},
    {"straysaroundsequence", "\x80\x80\xC3\xA9\x80\xBF", "\xE9"},
    {"onlycontinuations", "\x80\x81\xBF", ""},
    {"fefe", "a\xFE" "b\xFF" "c\xFE\xFF", "abc"},

    /* A sequence broken by a byte that is no continuation byte is dropped,
       and decoding resumes at that byte. */
    {"brokenbyascii", "\xC3" "A", "A"},
    {"brokenafterone", "\xE2\x82" "A", "A"},
    {"brokenthreebyte", "\xE2" "AB", "AB"},
    {"brokenfourbyte", "\xF0\x9F" "ABC", "ABC"},
    {"brokenbylead", "\xC3\xC3\xA9", "\xE9"},
    {"brokenbythreebytelead", "\xE2\xC3\xA9" "A", "\xE9" "A"},
    {"brokenbyfe", "\xC3\xFE" "A", "A"},
    {"brokenbytruncated", "\xE2\x82\xC3", ""},

    /* A lead byte with fewer input bytes after it than its sequence needs
       ends the conversion, whatever those bytes are. */
    {"truncatedtwo", "A\xC3", "A"},
    {"truncatedthree", "A\xE2\x82", "A"},
    {"truncatedfour", "A\xF0\x9F\x8E", "A"},
    {"truncatedafterlatin1", "\xC3\xA9\xC3", "\xE9"},
    {"truncatedbeforeascii", "A\xE2" "B", "A"},
    {"truncatedfourbeforeascii", "A\xF0" "BC", "A"},

    /* Overlong forms are not well-formed: they give nothing. */
    {"overlongnul", "a\xC0\x80" "b", "ab"},
    {"overlongdel", "a\xC1\xBF" "b", "ab"},
    {"overlongslash", "\xC0\xAF", ""},
    {"overlongthree", "a\xE0\x80\x80" "b", "ab"},
    {"overlonglatin1", "a\xE0\x83\xA9" "b", "ab"},
    {"overlongfour", "a\xF0\x80\x80\x80" "b", "ab"},
    /* overlong forms of characters that fold give nothing either */
    {"overlongfolded", "a\xE0\x85\x99" "b\xE0\x80\xA0" "c", "abc"},

    /* Leads F8 to FB start five-byte, FC and FD six-byte sequences. */
    {"fivebyte", "a\xF8\x88\x80\x80\x80" "b\xFB\xBF\xBF\xBF\xBF" "c", "abc"},
    {"sixbyte", "a\xFC\x84\x80\x80\x80\x80" "b\xFD\xBF\xBF\xBF\xBF\xBF" "c", "abc"},
    {"fivebytebroken", "\xFB" "ABCD", "ABCD"},
    {"sixbytebroken", "\xFC\x80\x80" "ABC", "ABC"},
    {"fivebytetruncated", "A\xF8\x80\x80\x80", "A"},
    {"sixbytetruncated", "A\xFC\x80\x80\x80\x80", "A"},
    {"sixbytetruncatedascii", "A\xFD" "BCDE", "A"},

    {"empty", "", ""},
};

/* What ISO-8859-1 lacks, folded to what it has. */
const decodecase foldcases[] = {
    /* letters whose canonical decomposition begins with an ISO-8859-1
       letter: that letter, its case kept */
    {"caron", "\xC5\x99\xC4\x8D\xC5\x98\xC4\x8C\xC4\x9B\xC5\xBE", "rcRCez"},
    {"doubleacute", "\xC5\x91\xC5\xB1\xC5\x90", "ouO"},
    {"cedilla", "\xC5\x9F\xC5\x9E\xC5\xA3", "sSt"},
    {"twomarks", "\xE1\xBB\x87\xE1\xBA\xA0\xC7\xBB", "eAa"}, /* e with dot below and circumflex, ... */
    {"dvorak", "Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k", "Anton\xEDn Dvor\xE1k"},
    {"signs", "\xE2\x84\xAA\xE2\x84\xAB", "KA"}, /* Kelvin, Angstrom */
    /* a mark written apart from its letter is dropped, the letter kept */
    {"combining", "e\xCC\x81" "a\xCC\x8A", "ea"},
    /* the letters that Unicode does not decompose */
    {"undecomposed", "\xC5\x82\xC5\x81\xC4\x91\xC4\x90\xC4\xB1\xC4\xA7\xC4\xA6\xC5\xA7\xC5\xA6", "lLdDihHtT"},
    {"ligature", "\xC5\x93uvre \xC5\x92", "oeuvre OE"},
    {"lodz", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz"},
    /* punctuation */
    {"quotes", "\xE2\x80\x98" "a\xE2\x80\x99" "b\xE2\x80\x9A" "c\xE2\x80\x9C" "d\xE2\x80\x9D" "e\xE2\x80\x9E",
     "'a'b'c\"d\"e\""},
    {"dashes", "a\xE2\x80\x93" "b\xE2\x80\x94" "c", "a-b-c"},
    {"ellipsis", "so\xE2\x80\xA6", "so..."},
    {"bullet", "\xE2\x80\xA2 one", "* one"},
    {"largo", "Largo \xE2\x80\x93 \xE2\x80\x9CNov\xC3\xBD sv\xC4\x9Bt\xE2\x80\x9D\xE2\x80\xA6", "Largo - \"Nov\xFD svet\"..."},
    /* the spaces U+2000 to U+200A, U+202F, U+205F, U+3000 */
    {"spaces",
     "\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87"
     "\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80",
     "              "},
    /* what has none of these is left out */
    {"nozerowidth", "a\xE2\x80\x8B" "b\xE2\x80\x8D" "c", "abc"},
    {"greek", "\xCE\x9C\xCE\xAF\xCE\xBA\xCE\xB7\xCF\x82 \xCE\x98", " "},
    {"cyrillic", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", ""},
    {"japanese", "\xE5\x9D\x82\xE6\x9C\xAC\xE9\xBE\x8D\xE4\xB8\x80", ""},
    {"emoji", "Night \xF0\x9F\x8E\xB5 Mix", "Night  Mix"},
    {"otherpunctuation", "\xE2\x80\xB9" "a\xE2\x80\xBA\xE2\x82\xAC\xE2\x84\xA2", "a"},
};

void PrintTo(const decodecase &c, std::ostream *os)
{
    *os << c.name;
}

class decodeutf8table : public ::testing::TestWithParam<decodecase> {};

/* As the plug-in calls it: a destination of source length + 1 bytes. */
TEST_P(decodeutf8table, converts)
{
    const decodecase &c = GetParam();
    std::string dst(c.in.size() + 1 + 16, '\x55');
    size_t n = decodeutf8((unsigned char *)&dst[0], c.in.size() + 1, (const unsigned char *)c.in.data(), c.in.size(),
                          0);
    ASSERT_LE(n, c.in.size());
    EXPECT_EQ(showbytes(dst.substr(0, n)), showbytes(c.out));
    EXPECT_EQ(dst.substr(c.in.size() + 1), std::string(16, '\x55'));
}

/* A short destination takes the first bytes of the same result. */
TEST_P(decodeutf8table, shortdestination)
{
    const decodecase &c = GetParam();
    for (size_t size = 0; size <= c.out.size(); size++) {
        std::string dst(size + 16, '\x55');
        size_t n = decodeutf8((unsigned char *)&dst[0], size, (const unsigned char *)c.in.data(), c.in.size(), 0);
        EXPECT_EQ(showbytes(dst.substr(0, n)), showbytes(c.out.substr(0, size))) << "size " << size;
        EXPECT_EQ(dst.substr(size), std::string(16, '\x55')) << "size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, decodeutf8table, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<decodecase> &info) { return info.param.name; });

class decodeutf8folds : public ::testing::TestWithParam<decodecase> {};

TEST_P(decodeutf8folds, folds)
{
    const decodecase &c = GetParam();
    std::string dst(c.in.size() + 1 + 16, '\x55');
    size_t carry = 0;
    size_t n = decodeutf8((unsigned char *)&dst[0], c.in.size() + 1, (const unsigned char *)c.in.data(), c.in.size(),
                          &carry);
    ASSERT_LE(n, c.in.size());
    EXPECT_EQ(showbytes(dst.substr(0, n)), showbytes(c.out));
    EXPECT_EQ(carry, c.in.size());
    EXPECT_EQ(dst.substr(c.in.size() + 1), std::string(16, '\x55'));
}

INSTANTIATE_TEST_SUITE_P(cases, decodeutf8folds, ::testing::ValuesIn(foldcases),
                         [](const ::testing::TestParamInfo<decodecase> &info) { return info.param.name; });

/* A fold of several bytes is written whole or not at all: a destination
   too short for it ends the conversion before its character, and the
   carry points there, so that a caller can go on. */
TEST(decodeutf8, writesafoldwholeornot)
{
    const std::string in = "ab\xE2\x80\xA6" "c\xC5\x93";
    struct shortcase {
        size_t size;
        std::string out;
        size_t carry;
    } cases[] = {
        {2, "ab", 2}, {3, "ab", 2}, {4, "ab", 2}, {5, "ab...", 5}, {6, "ab...c", 6}, {7, "ab...c", 6}, {8, "ab...coe", 8},
    };
    for (const shortcase &c : cases) {
        std::string dst(c.size + 16, '\x55');
        size_t carry = 0;
        size_t n = decodeutf8((unsigned char *)&dst[0], c.size, (const unsigned char *)in.data(), in.size(), &carry);
        EXPECT_EQ(dst.substr(0, n), c.out) << "size " << c.size;
        EXPECT_EQ(carry, c.carry) << "size " << c.size;
        EXPECT_EQ(dst.substr(c.size), std::string(16, '\x55')) << "size " << c.size;
    }
}

/* Whatever the bytes: never more than the destination's size nor the
   source's length, and nothing written past the destination. */
TEST(decodeutf8, boundsonarbitrarybytes)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255), high(0x80, 0xFF), len(0, 48);
    for (int round = 0; round < 20000; round++) {
        std::string src(len(rng), '\0');
        for (char &c : src) c = (char)(rng() % 3 ? high(rng) : byte(rng));
        size_t size = rng() % (src.size() + 2);
        std::string dst(size + 16, '\x55');
        size_t n = decodeutf8((unsigned char *)&dst[0], size, (const unsigned char *)src.data(), src.size(), 0);
        ASSERT_LE(n, size) << showbytes(src);
        ASSERT_LE(n, src.size()) << showbytes(src);
        ASSERT_EQ(dst.substr(size), std::string(16, '\x55')) << showbytes(src);
    }
}

void appendutf8(std::string &s, unsigned cp)
{
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | cp >> 6);
        s += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += (char)(0xE0 | cp >> 12);
        s += (char)(0x80 | (cp >> 6 & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xF0 | cp >> 18);
        s += (char)(0x80 | (cp >> 12 & 0x3F));
        s += (char)(0x80 | (cp >> 6 & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
}

/* What the folding table has for cp, above U+00FF: nothing for most. */
std::string tablefold(unsigned cp)
{
    if (cp >= 0x10000) return "";
    const unsigned char *fold = mpdfoldcodepoint(cp);
    return std::string((const char *)fold + 1, fold[0]);
}

/* Well-formed text with code points from every encoding length, weighted
   towards what tags hold: ASCII and Latin-1 most, the rest less; with
   folded false, none that the folding table folds. */
std::string randomtext(std::mt19937 &rng, int codepoints, bool folded = false)
{
    struct range {
        unsigned lo, hi;
        int weight;
    };
    static const range ranges[] = {
        {0x01, 0x7F, 8},       {0x80, 0xFF, 6},         {0x100, 0x7FF, 3},      {0x800, 0xD7FF, 2},
        {0xE000, 0xFFFF, 1},   {0x10000, 0x10FFFF, 1},
    };
    std::discrete_distribution<int> pick({8, 6, 3, 2, 1, 1});
    std::string s;
    for (int i = 0; i < codepoints; i++) {
        const range &r = ranges[pick(rng)];
        unsigned cp = std::uniform_int_distribution<unsigned>(r.lo, r.hi)(rng);
        if (!folded && cp > 0xFF && !tablefold(cp).empty()) {
            i--;
            continue;
        }
        appendutf8(s, cp);
    }
    return s;
}

/* The system's own conversion.  glibc with //IGNORE converts all it can but
   still reports EILSEQ for what it dropped; only a lack of progress is a
   failure. */
bool iconvlatin1(iconv_t cd, const std::string &in, std::string &out)
{
    iconv(cd, 0, 0, 0, 0);
    out.assign(in.size() + 1, '\0');
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = &out[0];
    size_t ol = out.size();
    while (il > 0) {
        size_t before = il;
        if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1) break;
        if (errno != EILSEQ || il == before) return false;
    }
    out.resize(op - out.data());
    return true;
}

/* On what is not folded the conversion is the system's own. */
TEST(decodeutf8, agreeswithiconvonwellformedtext)
{
    iconv_t cd = iconv_open("ISO-8859-1//IGNORE", "UTF-8");
    ASSERT_NE(cd, (iconv_t)-1) << strerror(errno);
    std::mt19937 rng(974);
    for (int round = 0; round < 2000; round++) {
        std::string in = randomtext(rng, round < 1990 ? round % 200 : 20000);
        std::string expected;
        ASSERT_TRUE(iconvlatin1(cd, in, expected)) << showbytes(in);
        std::string dst(in.size() + 1, '\0');
        size_t n = decodeutf8((unsigned char *)&dst[0], dst.size(), (const unsigned char *)in.data(), in.size(), 0);
        dst.resize(n);
        ASSERT_EQ(showbytes(dst), showbytes(expected)) << "input " << showbytes(in);
    }
    iconv_close(cd);
}

/* Text of every kind, the folded characters among it, comes out as its
   code points one by one: ASCII and ISO-8859-1 as themselves, the rest as
   the table folds them. */
TEST(decodeutf8, foldseachcharacterasthetablehasit)
{
    std::mt19937 rng(2025);
    /* the ranges the table folds in, weighted in */
    std::uniform_int_distribution<unsigned> latin(0x100, 0x24F), extended(0x1E00, 0x1EFF), punctuation(0x2000, 0x206F);
    for (int round = 0; round < 2000; round++) {
        std::string in, expected;
        int count = round % 60;
        for (int i = 0; i < count; i++) {
            unsigned cp;
            switch (rng() % 6) {
            case 0: cp = 0x20 + rng() % 0x5F; break;
            case 1: cp = 0xA0 + rng() % 0x60; break;
            case 2: cp = latin(rng); break;
            case 3: cp = extended(rng); break;
            case 4: cp = punctuation(rng); break;
            default: cp = 0x300 + rng() % 0xFD00; break;
            }
            if (cp >= 0xD800 && cp < 0xE000) cp = 'x';
            appendutf8(in, cp);
            expected += cp < 0x100 ? std::string(1, (char)cp) : tablefold(cp);
        }
        std::string dst(in.size() + 1, '\0');
        size_t n = decodeutf8((unsigned char *)&dst[0], dst.size(), (const unsigned char *)in.data(), in.size(), 0);
        dst.resize(n);
        ASSERT_EQ(showbytes(dst), showbytes(expected)) << "input " << showbytes(in);
    }
}

}
