/* Replacing occurrences of a search string. */
#include <gtest/gtest.h>

#include <limits.h>
#include <vector>

#include "strtooltext.h"

using mod::strtool;

/* A bounded count searches the whole text again for every round; all bits
   set is one pass over the text as it was, which always ends. */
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
        {"", "a", "b", 1, ""},
        {std::string("a\0a", 3), "a", "b", UINT_MAX, std::string("b\0a", 3)}, /* search ends at the NUL */

        /* rescanning finds what earlier rounds made */
        {"abab", "ab", "ba", 3, "bbaa"},      /* 'baab', 'baba', 'bbaa' */
        {"abab", "ab", "ba", 4, "bbaa"},      /* and stops when none is left */
        {"a-b", "-", "--", 2, "a---b"},
        {"aab", "ab", "bbaa", 2, "bbaabaa"},
        {"aaab", "ab", "b", UINT_MAX - 1, "b"}, /* a large count is still a count */

        /* all bits: each occurrence of the text before the call, once */
        {"abab", "ab", "ba", UINT_MAX, "baba"},
        {"a-b", "-", "--", UINT_MAX, "a--b"}, /* the replacement holds find */
        {"-", "-", "a-b", UINT_MAX, "a-b"},
        {"aab", "ab", "bbaa", UINT_MAX, "abbaa"}, /* makes a new occurrence */
        {"aaab", "ab", "b", UINT_MAX, "aab"},
        {"aaa", "aa", "b", UINT_MAX, "ba"},   /* occurrences do not overlap */
        {"aaaa", "aa", "b", UINT_MAX, "bb"},
        {"aaa", "a", "", UINT_MAX, ""},
        {"a-b-c", "-", 0, UINT_MAX, "abc"},
        {"abc", "", "x", UINT_MAX, "xabc"},   /* empty find: once, in front */
        {"", "", "x", UINT_MAX, "x"},
        {"", "a", "b", UINT_MAX, ""},
        {std::string("a-\0-", 4), "-", "+", UINT_MAX, std::string("a+\0-", 4)},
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

/* A fixed builder keeps what fits of each rebuilt text.  Every round starts
   with str(), which takes the last byte of a full builder for the NUL. */
TEST(strtoolreplace, fixedkeepswhatfits)
{
    const struct {
        unsigned size;
        const char *before, *find, *repl;
        unsigned count;
        const char *after;
    } cases[] = {
        {5, "abc", "b", "wxyz", 1, "awxyz"},
        {5, "abc", "b", "wxyz", 2, "awxy"},  /* round 2 searches 'awxy' */
        {5, "abc", "b", "wxyz", UINT_MAX, "awxyz"},
        {4, "a-b", "-", "--", UINT_MAX, "a--b"}, /* exactly full */
        {6, "a-b-c", "-", "--", UINT_MAX, "a--b--"},
        {4, "ab", "", "xyz", UINT_MAX, "xyza"},
        {3, "abc", "c", "x", UINT_MAX, "ab"}, /* full before the call */
        {4, "aab", "ab", "bbaa", UINT_MAX, "abba"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, '" << c.before << "' replace('"
                                        << c.find << "', '" << c.repl << "', " << c.count << ")");
        std::vector<char> storage(c.size);
        strtool s(storage.data(), c.size);
        s.append(c.before);
        s.replace(c.find, c.repl, c.count);
        EXPECT_EQ(text(s), c.after);
        EXPECT_EQ(s.buf, storage.data());
        EXPECT_EQ(s.bufsize, c.size);
    }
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
