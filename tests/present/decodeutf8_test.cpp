/* UTF-8 into ISO-8859-1: well-formed input checked against the system's
   iconv, malformed input against the decoder's own rules. */
#include "songstate.h"

#include "present/decodeutf8.h"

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
    {"twobyteoutside", "a\xC4\x80" "b\xDF\xBF" "c", "abc"},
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

/* Well-formed text with code points from every encoding length, weighted
   towards what tags hold: ASCII and Latin-1 most, the rest less. */
std::string randomtext(std::mt19937 &rng, int codepoints)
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
        appendutf8(s, std::uniform_int_distribution<unsigned>(r.lo, r.hi)(rng));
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

}
