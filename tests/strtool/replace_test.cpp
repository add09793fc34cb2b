/* Replacing occurrences of a search string. */
#include <gtest/gtest.h>

#include <limits.h>

#include "strtooltext.h"

using mod::strtool;

TEST(strtoolreplace, cases)
{
    const struct {
        std::string before;
        const char *find, *repl;
        unsigned count;
        std::string after;
    } cases[] = {
        {"a-b-c", "-", "+", 1, "a+b-c"},
        {"a-b-c", "-", "+", 2, "a+b+c"},
        {"a-b-c", "-", "+", UINT_MAX, "a+b+c"},
        {"a-b-c", "-", "+", 0, "a-b-c"},
        {"a", "a", "ab", 3, "abbb"},          /* the replacement is searched again */
        {"aaa", "a", "", 5, ""},
        {"abc", "", "x", 2, "xxabc"},         /* empty find matches at the start */
        {"a-b", "-", 0, 1, "ab"},             /* null replacement deletes */
        {"abc", "x", "y", UINT_MAX, "abc"},
        {"abab", "ab", "ba", UINT_MAX, "bbaa"},
        {"", "a", "b", 1, ""},
        {std::string("a\0a", 3), "a", "b", UINT_MAX, std::string("b\0a", 3)}, /* search ends at the NUL */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.before << "' replace('" << c.find << "', '"
                                        << (c.repl ? c.repl : "(null)") << "', " << c.count << ")");
        strtool s;
        fill(s, c.before);
        EXPECT_EQ(&s.replace(c.find, c.repl, c.count), &s);
        EXPECT_EQ(text(s), c.after);
    }
}

TEST(strtoolreplace, fixedkeepswhatfits)
{
    char storage[5];
    strtool s(storage, sizeof storage);
    s.append("abc");
    s.replace("b", "wxyz", 1);
    EXPECT_EQ(text(s), "awxyz");
    EXPECT_EQ(s.buf, storage);
}

TEST(strtoolreplace, nullfindchangesnothing)
{
    char storage[3];
    strtool s(storage, sizeof storage);
    s.append("abc");
    EXPECT_EQ(&s.replace(0, "x", UINT_MAX), &s);
    EXPECT_EQ(text(s), "abc") << "not even str()'s last byte";
}

TEST(strtoolreplace, chains)
{
    strtool s;
    s.append("one two three");
    s.replace("one", "1", 1).replace("two", "2", 1).replace(" ", "", UINT_MAX);
    EXPECT_EQ(text(s), "12three");
}
