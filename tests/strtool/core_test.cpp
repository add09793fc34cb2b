/* The builder's two modes: creation, appending, the growth rule, str(),
   clear(), copies and what a fixed builder leaves behind. */
#include <gtest/gtest.h>

#include <limits.h>
#include <stddef.h>
#include <string.h>
#include <vector>

#include "strtooltext.h"

using mod::strtool;

/* The game compiles against this layout. */
static_assert(offsetof(strtool, autogrow) == 0, "autogrow first");
// The flag and any padding behind it take up one pointer's width, which keeps the pointers that
// follow aligned.
static_assert(offsetof(strtool, cur) == sizeof(void *), "cur after the flag");
static_assert(offsetof(strtool, buf) == 2 * sizeof(void *), "then buf");
static_assert(offsetof(strtool, bufsize) == 3 * sizeof(void *), "then bufsize");
static_assert(offsetof(strtool, bufleft) == 3 * sizeof(void *) + 4, "then bufleft");
static_assert(sizeof(unsigned) == 4, "32-bit sizes");
#if defined(__i386__)
// Three pointer-sized slots and two 32-bit counts: 3 * 4 + 2 * 4 = 20. With 8-byte pointers the
// sum differs, hence the condition.
static_assert(sizeof(strtool) == 20, "the game's 32-bit layout");
#endif

// Checks the invariant that ties the fields together: cur stands right behind the bytes in use,
// and bufleft counts what is free from there. With 3 bytes in a storage of 15, bufleft is 12 and
// cur is buf + 3.
static void expectconsistent(const strtool &s)
{
    EXPECT_LE(s.bufleft, s.bufsize);
    EXPECT_EQ(s.cur, s.buf + (s.bufsize - s.bufleft));
}

TEST(strtoolcore, newgrowablehasnostorageuntilstr)
{
    strtool s;
    EXPECT_TRUE(s.autogrow);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.buf, nullptr);
    EXPECT_EQ(s.bufsize, 0u);

    // Even an empty text needs a byte for its NUL, so str() has to allocate here. The terminator
    // is not counted in length().
    EXPECT_STREQ(s.str(), "");
    EXPECT_EQ(s.bufsize, 15u);
    EXPECT_EQ(s.length(), 0u);
    expectconsistent(s);
}

TEST(strtoolcore, initialstorage)
{
    strtool s(100);
    EXPECT_EQ(s.bufsize, 100u);
    // No byte is set aside for the terminator in advance; the whole storage counts as free.
    EXPECT_EQ(s.bufleft, 100u);
    EXPECT_NE(s.buf, nullptr);
    expectconsistent(s);
}

/* Storage size after each append of a growable builder. */
struct growthcase {
    unsigned initial;
    std::vector<unsigned> appends;
    // One entry for each append: sizes[i] is the expected bufsize once appends[i] is in.
    std::vector<unsigned> sizes;
};

TEST(strtoolcore, growthfollowsdoubling)
{
    // An append of n bytes needs n + 1 free. If they are not there, the old size (15 for an empty
    // builder) is doubled until it covers the need, and the bytes in use are added on top. So 10
    // bytes holding 9 become 9 + 20 = 29 for one more.
    const growthcase cases[] = {
        {0, {20, 20}, {30, 80}},   /* 15 -> 30 for 21; then 10 free, 21 needed: 20 + 60 */
        {0, {14}, {15}},           /* 14 bytes and a terminator fit in 15 */
        {0, {15}, {30}},           /* 15 do not */
        {0, {100}, {120}},         /* doubles until it fits: 15, 30, 60, 120 */
        {10, {9, 1}, {10, 29}},    /* the last free byte is kept for a terminator */
        {0, {0, 0}, {0, 0}},       /* nothing appended, nothing allocated */
        {16, {0}, {16}},
    };
    for (const growthcase &c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << ", first append "
                                        << c.appends[0]);
        strtool s(c.initial);
        std::string model;
        for (size_t i = 0; i < c.appends.size(); ++i) {
            std::string piece(c.appends[i], (char)('a' + i));
            fill(s, piece);
            model += piece;
            EXPECT_EQ(s.bufsize, c.sizes[i]) << "after append " << i;
            EXPECT_EQ(text(s), model);
            expectconsistent(s);
        }
    }
}

TEST(strtoolcore, doautogrowmakesroomforatextorncappedbytes)
{
    const std::string forty(40, 't'), ten(10, 't');
    const struct {
        unsigned initial;
        const char *text;
        // With a text, 0 means no cap, so all forty bytes count: 41 are needed and 15 doubles to
        // 60.
        unsigned n;
        unsigned size; /* bufsize afterwards */
    } cases[] = {
        {0, 0, 0, 15},              /* neither: a growth all the same */
        {0, 0, 14, 15},
        {0, 0, 15, 30},
        {0, "", 0, 15},             /* room for the terminator */
        {0, forty.c_str(), 0, 60},
        {0, forty.c_str(), 5, 15},  /* n caps how much of the text counts */
        {0, ten.c_str(), 40, 15},   /* and the text caps n */
        {20, 0, 19, 20},            /* it fits: nothing happens */
        {20, ten.c_str(), 0, 20},
        {20, 0, 20, 40},            /* twice the storage, behind no text */
        {20, 0, 0, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << ", text "
                                        << (c.text ? (long)strlen(c.text) : -1L) << ", n " << c.n);
        strtool s(c.initial);
        // A marker value: it must survive when there is no text, and otherwise be replaced by the
        // full strlen, even where n caps the growth (40 for the forty-byte text with n 5).
        unsigned slen = 12345;
        s.doautogrow(c.text, c.n, &slen);
        EXPECT_EQ(s.bufsize, c.size);
        // doautogrow only makes room and appends nothing, so the whole storage is still free.
        EXPECT_EQ(s.bufleft, c.size);
        EXPECT_EQ(slen, c.text ? strlen(c.text) : 12345u);
    }
}

TEST(strtoolcore, appendzerobyteskeepsstorage)
{
    strtool s;
    fill(s, "abc");
    char *before = s.buf;
    unsigned size = s.bufsize;
    // Here a count of 0 means no bytes at all, unlike in doautogrow, where it lifts the cap.
    s.append("xyz", 0);
    EXPECT_EQ(s.buf, before);
    EXPECT_EQ(s.bufsize, size);
    EXPECT_EQ(text(s), "abc");
}

TEST(strtoolcore, appendctext)
{
    strtool s;
    s.append((const char *)0);
    EXPECT_EQ(s.buf, nullptr) << "a null text appends nothing and allocates nothing";
    s.append("hello, ");
    s.append("world");
    EXPECT_EQ(text(s), "hello, world");
    // 12 bytes and a terminator need 13, so the first allocation is enough for both appends.
    EXPECT_EQ(s.bufsize, 15u);
}

TEST(strtoolcore, bytesincludenuls)
{
    strtool s;
    s.append("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(text(s), std::string("a\0b", 3));

    // The copy has to go by length; stopping at the first NUL would leave just "a".
    strtool copy(s);
    EXPECT_EQ(text(copy), std::string("a\0b", 3));
}

TEST(strtoolcore, appendownbytesacrossgrowth)
{
    /* Growing frees the storage the source bytes live in. */
    strtool s;
    std::string model = "0123456789abc"; /* 13 of 15 bytes */
    fill(s, model);

    // Two bytes are free and 14 are needed, so the storage moves to 13 + 30 = 43 while the builder
    // is its own source.
    s.append(s);
    model += model;
    EXPECT_EQ(text(s), model);

    // The argument points into the old storage, 3 bytes in. 17 bytes are free and 21 needed, so
    // that storage is replaced during the call, and the source must still be read correctly.
    s.append(s.buf + 3, 20);
    model += model.substr(3, 20);
    EXPECT_EQ(text(s), model);

    for (int i = 0; i < 2; ++i) { /* the second one grows */
        s.append(s.str());
        model += model;
        EXPECT_EQ(text(s), model);
    }
    expectconsistent(s);
}

TEST(strtoolcore, fixedappenddropswhatdoesnotfit)
{
    char storage[6];
    strtool s(storage, sizeof storage);
    EXPECT_FALSE(s.autogrow);
    s.append("abcd");
    // Only two bytes are free, so "ef" goes in and "gh" is lost. A fixed builder fills its last
    // byte too and keeps none for a terminator.
    s.append("efgh", 4);
    EXPECT_EQ(text(s), "abcdef");
    EXPECT_EQ(s.bufleft, 0u);
    s.append("x");
    s.append("y", 1);
    EXPECT_EQ(text(s), "abcdef");
    EXPECT_EQ(s.buf, storage);
    expectconsistent(s);
}

TEST(strtoolcore, fixedstrgivesuplastbytewhenfull)
{
    char storage[4];
    strtool s(storage, sizeof storage);
    s.append("abcd");
    EXPECT_STREQ(s.str(), "abc");
    EXPECT_EQ(s.length(), 3u);
    // The first call made room by dropping the "d", so a second call finds a free byte and must
    // not shorten the text again.
    EXPECT_STREQ(s.str(), "abc");
    EXPECT_EQ(s.length(), 3u);
}

TEST(strtoolcore, fixedleavesaterminatedstring)
{
    const struct {
        const char *appended;
        const char *left;
    } cases[] = {
        {"ab", "ab"},
        {"abcd", "abc"}, /* full: the NUL replaces the last byte */
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.appended);
        char storage[5] = {'x', 'x', 'x', 'x', 'x'};
        {
            // The builder is told of 4 of the 5 bytes; the fifth is a guard. str() is not called,
            // so the terminator comes from the destructor, and the inner scope must end before
            // storage is read.
            strtool s(storage, 4);
            s.append(c.appended);
        }
        EXPECT_STREQ(storage, c.left);
        EXPECT_EQ(storage[4], 'x') << "nothing written outside the storage";
    }
}

TEST(strtoolcore, clearkeepsstorage)
{
    strtool s;
    fill(s, "some text");
    char *before = s.buf;
    unsigned size = s.bufsize;
    s.clear();
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.buf, before);
    EXPECT_EQ(s.bufsize, size);
    EXPECT_EQ(s.bufleft, size);

    strtool empty;
    // Clearing a builder without storage must leave its pointers null and allocate nothing.
    empty.clear();
    EXPECT_EQ(empty.buf, nullptr);
    EXPECT_EQ(empty.cur, nullptr);
}

TEST(strtoolcore, copyisgrowablewithitsownstorage)
{
    char storage[8];
    strtool fixed(storage, sizeof storage);
    fixed.append("fixed");
    strtool copy(fixed);
    EXPECT_TRUE(copy.autogrow);
    EXPECT_NE(copy.buf, storage);
    EXPECT_EQ(text(copy), "fixed");
    // The copy is sized by the growth rule for its 5 bytes and terminator, not by the 8 bytes of
    // the source.
    EXPECT_EQ(copy.bufsize, 15u);

    strtool none;
    strtool copyofnone(none);
    EXPECT_EQ(copyofnone.buf, nullptr);
}

TEST(strtoolcore, arrayelementsaregrowable)
{
    // new[] can only use the default constructor, and delete[] must cope with elements that never
    // got storage as well as the filled one.
    strtool *many = new strtool[3];
    fill(many[1], "middle");
    EXPECT_TRUE(many[0].autogrow);
    EXPECT_EQ(many[0].buf, nullptr);
    EXPECT_EQ(text(many[1]), "middle");
    delete[] many;
}

TEST(strtoolcoredeath, growbufprogrammingerrors)
{
    char storage[4];
    strtool fixed(storage, sizeof storage);
    // Each death statement runs in a child process, so the builder here stays unchanged for the
    // next check. The empty pattern accepts whatever message is printed.
    EXPECT_DEATH(fixed.growbuf(8), "");
    EXPECT_DEATH(fixed.growbuf(0), "");

    strtool s(32);
    // A growable builder must be asked for more than its present 32 bytes; the same size or a
    // smaller one ends the process. 0 is the exception and changes nothing, though on a fixed
    // builder even 0 is fatal.
    EXPECT_DEATH(s.growbuf(32), "");
    EXPECT_DEATH(s.growbuf(1), "");
    s.growbuf(0);
    EXPECT_EQ(s.bufsize, 32u);
}

TEST(strtoolcoredeath, sizesbeyond32bitsendtheprocess)
{
    /* Would wrap to a small size instead of failing. */
    strtool s;
    // One more byte for the terminator would turn UINT_MAX into 0.
    EXPECT_DEATH(s.doautogrow(0, UINT_MAX, 0), "");
    fill(s, "abc");
    // The 3 bytes in use plus UINT_MAX - 1 would come to 1 in 32 bits.
    EXPECT_DEATH(s.growbuf(UINT_MAX - 1), "");
    EXPECT_DEATH(s.append(s.buf, UINT_MAX), "");
}
