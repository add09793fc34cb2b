/* The request tokenizer: one delimiter character per token, the rest of the
   text whole once they are used up. */
#include "params/tokenize.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

using namespace melodeck;

namespace {

// Splits a writable, terminated copy, because the tokenizer puts its terminators into the text it
// is given. The words come back as strings of their own, so they outlive the buffer.
std::vector<std::string> split(const std::string &text, const char *delims)
{
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    vector<const char *> list;
    int n = strtokenize(list, buf.data(), delims);
    // The result is the length of the whole list, which equals the number of tokens here because
    // the list starts empty.
    EXPECT_EQ(n, list.length());
    std::vector<std::string> words;
    for (int i = 0; i < list.length(); i++) {
        /* The tokens live in the text that was split. */
        EXPECT_GE(list[i], buf.data());
        EXPECT_LT(list[i], buf.data() + buf.size());
        words.push_back(list[i]);
    }
    return words;
}

struct tokencase {
    const char *name;
    const char *text;
    const char *delims;
    std::vector<std::string> words;
};

// One blank ends the first token and one the second; whatever follows is the third, blanks
// included.
const char TWOBLANKS[] = "  ";

// Delimiters in front of a token are skipped, but only while one is left to use. In "get 3  %T"
// the first blank after the 3 ends that token and uses up the last delimiter, so the second blank
// stays in " %T". With "get 3 " nothing is left after the 3, and no empty token is added.
const tokencase cases[] = {
    {"subposformat", "get 3 %A - %T", TWOBLANKS, {"get", "3", "%A - %T"}},
    {"leadingandbetween", "  get   3", TWOBLANKS, {"get", "3"}},
    {"twoblanksbeforeformat", "get 3  %T", TWOBLANKS, {"get", "3", " %T"}},
    {"trailingblank", "get 3 ", TWOBLANKS, {"get", "3"}},
    {"trailingtwoblanks", "get 3  ", TWOBLANKS, {"get", "3", " "}},
    {"formatkeepstrailing", "get 0 %T  ", TWOBLANKS, {"get", "0", "%T  "}},
    {"empty", "", TWOBLANKS, {}},
    {"blanksonly", "     ", TWOBLANKS, {}},
    {"oneword", "length", TWOBLANKS, {"length"}},
    {"onewordtrailing", "length   ", TWOBLANKS, {"length"}},
    {"twowords", "get 4294967296", TWOBLANKS, {"get", "4294967296"}},
    {"otherdelims", "a,b;c;d,e", ",;", {"a", "b", "c;d,e"}},
    {"onedelim", " a  b c ", " ", {"a", " b c "}},
    {"nodelims", "  get 3  %A - %T  ", "", {"  get 3  %A - %T  "}},
    {"nodelimsoneblank", " ", "", {" "}},
    {"nodelimsempty", "", "", {}},
};

void PrintTo(const tokencase &c, std::ostream *os)
{
    *os << "'" << c.text << "' with '" << c.delims << "'";
}

class tokenize : public testing::TestWithParam<tokencase> {};

TEST_P(tokenize, words)
{
    const tokencase &c = GetParam();
    EXPECT_EQ(split(c.text, c.delims), c.words);
}

INSTANTIATE_TEST_SUITE_P(table, tokenize, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<tokencase> &info) { return std::string(info.param.name); });

TEST(tokenize, appendsafterwhatthelistholds)
{
    char text[] = "get 2 %T";
    vector<const char *> list;
    list.add("before");
    // One entry held before plus three tokens: the count covers both, and the last token sits at
    // index 3.
    EXPECT_EQ(strtokenize(list, text, TWOBLANKS), 4);
    EXPECT_STREQ(list[0], "before");
    EXPECT_STREQ(list[3], "%T");
}

TEST(tokenize, splitsinplace)
{
    char text[] = "get 2 %A - %T";
    vector<const char *> list;
    ASSERT_EQ(strtokenize(list, text, TWOBLANKS), 3);
    EXPECT_EQ(list[0], text);
    EXPECT_EQ(list[1], text + 4);
    EXPECT_EQ(list[2], text + 6);
    // The literal is split after each \0 so that the digit 2 isn't read as part of an octal
    // escape. The comparison covers all 14 bytes, the final terminator included.
    EXPECT_EQ(0, memcmp(text, "get\0" "2\0" "%A - %T", sizeof text));
}

/* The game, or another plug-in, may be halfway through a strtok scan of its
   own: splitting a request must not move that scan. */
TEST(tokenize, leavesastrtokscanalone)
{
    char theirs[] = "alpha,beta,gamma";
    ASSERT_STREQ(strtok(theirs, ","), "alpha");
    char ours[] = "get 1 %T";
    vector<const char *> list;
    ASSERT_EQ(strtokenize(list, ours, TWOBLANKS), 3);
    EXPECT_STREQ(strtok(0, ","), "beta");
    EXPECT_STREQ(strtok(0, ","), "gamma");
    EXPECT_EQ(strtok(0, ","), nullptr);
}

/* The rules are those of a strtok scan with a one-character set per step:
   compared with exactly that over every short text of blanks and letters. */
std::vector<std::string> strtokreference(std::string text, const char *delims)
{
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    std::vector<std::string> words;
    const char *d = delims;
    char set[2] = {*d, '\0'};
    for (char *t = strtok(buf.data(), set); t; t = strtok(0, set)) {
        words.push_back(t);
        // The word just taken used the empty set, so it was the whole rest. Stopping here also
        // keeps d from stepping past the end of delims.
        if (*d == '\0') break;
        set[0] = *++d;
    }
    return words;
}

TEST(tokenize, samewordsasastrtokscan)
{
    const char alphabet[] = {' ', 'a', ','};
    const char *delimsets[] = {"  ", " ", "", ", ", "   "};
    // For each length, k counts through all 3^len texts, its base-3 digits picking the characters,
    // lowest first: with len 3, k = 5 has the digits 2, 1, 0 and gives ",a ". Lengths 0 to 7 make
    // 3280 texts, each tried with five delimiter sets.
    for (int len = 0; len <= 7; len++) {
        int total = 1;
        for (int i = 0; i < len; i++) total *= 3;
        for (int k = 0; k < total; k++) {
            std::string text;
            for (int i = 0, v = k; i < len; i++, v /= 3) text += alphabet[v % 3];
            for (const char *delims : delimsets)
                ASSERT_EQ(split(text, delims), strtokreference(text, delims))
                    << "text '" << text << "' delims '" << delims << "'";
        }
    }
}

}
