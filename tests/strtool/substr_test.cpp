/* Copying pieces of the text out. */
#include <gtest/gtest.h>

#include <limits.h>

#include "strtooltext.h"

using mod::strtool;

// Checks that substr clamps its range to the text and returns a growable builder with storage of
// its own, whether the source is growable or fixed.
TEST(strtoolsubstr, cases)
{
    // UINT_MAX as len reaches to the end; with start 2 an unsigned start + len would wrap to 1,
    // yet four bytes must come back.
    const struct {
        unsigned start, len;
        const char *piece;
    } cases[] = {
        {2, UINT_MAX, "cdef"},
        {0, 3, "abc"},
        {5, 10, "f"},
        {0, UINT_MAX, "abcdef"},
        {3, 0, ""},
        {6, 1, ""},        /* start at the end: empty */
        {100, UINT_MAX, ""},
    };
    char storage[8];
    strtool growable;
    strtool fixed(storage, sizeof storage);
    for (strtool *source : {&growable, &fixed}) {
        source->append("abcdef");
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (source->autogrow ? "growable" : "fixed")
                                            << " substr(" << c.start << ", " << c.len << ")");
            strtool piece = source->substr(c.start, c.len);
            EXPECT_EQ(text(piece), c.piece);
            EXPECT_TRUE(piece.autogrow);
            EXPECT_EQ(text(*source), "abcdef");
        }
    }
}

TEST(strtoolsubstr, pieceownsitsstorage)
{
    strtool *source = new strtool;
    source->append(std::string("ab\0cd", 5).c_str(), 5);
    strtool piece = source->substr(1, 3);
    // With the source gone, the piece can only pass by holding its own copy, including the byte
    // behind the NUL.
    delete source;
    EXPECT_EQ(text(piece), std::string("b\0c", 3));
    EXPECT_EQ(piece.bufsize, 15u);
}

TEST(strtoolsubstr, ofemptybuilder)
{
    strtool empty;
    strtool piece = empty.substr(0, UINT_MAX);
    EXPECT_EQ(piece.length(), 0u);
    EXPECT_EQ(piece.buf, nullptr);
}
