/* ISO-8859-1 into UTF-8, the way typed text goes to the server: every byte
   against the decoder that brings it back, and the cut at the room's
   end. */
#include "present/decodeutf8.h"
#include "present/encodeutf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace melodeck;

TEST(encodeutf8, everybytegoesandcomesback)
{
    std::string all;
    for (int c = 1; c < 256; c++) all += (char)c;
    char utf8[600];
    size_t n = encodeutf8(utf8, sizeof utf8, all.c_str());
    EXPECT_EQ(n, 127u + 2 * 128u);
    EXPECT_EQ(utf8[n], '\0');
    unsigned char back[300];
    size_t m = decodeutf8(back, sizeof back, (const unsigned char *)utf8, n, 0);
    EXPECT_EQ(std::string((const char *)back, m), all);
}

TEST(encodeutf8, examples)
{
    struct example {
        std::string in, out;
    } examples[] = {
        {"", ""},
        {"Bj\xF6rk", "Bj\xC3\xB6rk"},
        {"\xC0\xFF\xD7", "\xC3\x80\xC3\xBF\xC3\x97"},
        {"http://127.0.0.1/a b", "http://127.0.0.1/a b"},
    };
    for (const example &e : examples) {
        char utf8[64];
        EXPECT_EQ(encodeutf8(utf8, sizeof utf8, e.in.c_str()), e.out.size());
        EXPECT_EQ(std::string(utf8), e.out);
    }
}

/* A character that does not fit whole is left out with everything after
   it; the terminator always fits. */
TEST(encodeutf8, cutattheroom)
{
    struct cut {
        size_t room;
        std::string out;
    } cuts[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {5, "a\xC3\xA9" "b"}, {100, "a\xC3\xA9" "b"}};
    for (const cut &c : cuts) {
        char utf8[101];
        memset(utf8, 'x', sizeof utf8);
        EXPECT_EQ(encodeutf8(utf8, c.room, "a\xE9" "b"), c.out.size()) << c.room;
        EXPECT_EQ(std::string(utf8), c.out) << c.room;
        EXPECT_EQ(utf8[c.room], 'x') << c.room;
    }
    char untouched = 'x';
    EXPECT_EQ(encodeutf8(&untouched, 0, "abc"), 0u);
    EXPECT_EQ(untouched, 'x');
}
