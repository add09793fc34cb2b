/* printf-style appending in both modes. */
#include <gtest/gtest.h>

#include <wchar.h>

#include "strtooltext.h"

using mod::strtool;

TEST(strtoolfmt, fortybytesintoanewbuilder)
{
    /* A forced growth to 15, the attempt needs 40, room for 41 gives 60. */
    strtool s;
    std::string forty(40, 'x');
    EXPECT_EQ(s.fmt("%s", forty.c_str()), 40);
    EXPECT_EQ(s.length(), 40u);
    EXPECT_EQ(s.bufsize, 60u);
    EXPECT_EQ(text(s), forty);
}

TEST(strtoolfmt, growablenevercutsthetext)
{
    /* Texts that leave no room for the formatter's NUL, exactly fill the
       free space or overflow it: the growth happens and no byte is lost. */
    const struct {
        unsigned initial;
        const char *before;
        size_t length;
    } cases[] = {
        {10, "", 10},        /* exactly the free space */
        {10, "", 9},         /* text and NUL exactly fit */
        {10, "abcd", 6},     /* exactly what is left */
        {15, "abc", 100},
        {0, "", 0},
        {0, "", 1},          /* no storage yet: forced growth first */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << " '" << c.before << "' " << c.length);
        strtool s(c.initial);
        s.append(c.before);
        std::string piece(c.length, '#');
        EXPECT_EQ(s.fmt("%s", piece.c_str()), (int)c.length);
        EXPECT_EQ(text(s), c.before + piece);
        EXPECT_EQ(s.cur, s.buf + s.length());
    }
}

TEST(strtoolfmt, manysmallpieces)
{
    strtool s;
    std::string model;
    for (int i = 0; i < 1000; ++i) {
        int n = s.fmt("[%d:%s]", i, i % 3 ? "x" : "");
        std::string piece = "[" + std::to_string(i) + ":" + (i % 3 ? "x" : "") + "]";
        EXPECT_EQ(n, (int)piece.size());
        model += piece;
    }
    EXPECT_EQ(text(s), model);
}

TEST(strtoolfmt, fixedappendsonlywhatfitswithitsnul)
{
    const struct {
        const char *before;
        const char *formatted;
        int result;
        const char *after;
    } cases[] = {
        {"", "1234567", 7, "1234567"},
        {"", "12345678", 8, ""},       /* no room for the NUL: nothing, the length needed */
        {"abc", "1234", 4, "abc1234"},
        {"abc", "12345", 5, "abc"},
        {"abcdefgh", "", 0, "abcdefgh"}, /* full */
        {"abcdefgh", "1", 1, "abcdefgh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.before << "' + '" << c.formatted << "'");
        char storage[8];
        strtool s(storage, sizeof storage);
        s.append(c.before);
        EXPECT_EQ(s.fmt("%s", c.formatted), c.result);
        EXPECT_EQ(text(s), c.after);
    }
}

TEST(strtoolfmt, formatterfailurereturnsitserror)
{
    /* A wide character the C locale cannot convert fails however much
       room there is. */
    const wchar_t bad[] = {L'a', (wchar_t)0x20ac, 0};

    strtool growable;
    growable.append("kept");
    EXPECT_LT(growable.fmt("%ls", bad), 0);
    EXPECT_EQ(text(growable), "kept");

    char storage[16];
    strtool fixed(storage, sizeof storage);
    fixed.append("kept");
    EXPECT_LT(fixed.fmt("%ls", bad), 0);
    EXPECT_EQ(text(fixed), "kept");

    /* and the builder goes on working */
    EXPECT_EQ(growable.fmt("%d", 42), 2);
    EXPECT_EQ(text(growable), "kept42");
}

static int viavfmt(strtool &s, const char *format, ...) __attribute__((format(printf, 2, 3)));
static int viavfmt(strtool &s, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = s.vfmt(format, args);
    va_end(args);
    return n;
}

TEST(strtoolfmt, vfmtretriesfromthesamearguments)
{
    /* The second attempt must see the arguments from the start again. */
    strtool s;
    EXPECT_EQ(viavfmt(s, "%s-%d-%s", "first argument", 12345, "third argument"), 35);
    EXPECT_EQ(text(s), "first argument-12345-third argument");
}
