/* Cutting the text with one delimiter character per step. */
#include <gtest/gtest.h>

#include <vector>

#include "strtooltext.h"

using mod::strtool;

static std::vector<std::string> tokens(strtool &s, const char *delims)
{
    strtool *out = 0;
    int n = s.tokenize(delims, &out);
    EXPECT_NE(out, nullptr);
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i) list.push_back(text(out[i]));
    delete[] out;
    return list;
}

TEST(strtooltokenize, cases)
{
    const struct {
        std::string text;
        const char *delims;
        std::vector<std::string> tokens;
    } cases[] = {
        {"key=value;rest", "=;", {"key", "value", "rest"}},
        {"a::b", ":", {"a", ":b"}},           /* the delimiter is used once */
        {"::a", ":", {"a"}},                  /* a leading run is skipped */
        {"abc", ":;", {"abc"}},
        {"a b  c", "  ", {"a", "b", " c"}},
        {":", ":", {}},                       /* no token, but an array all the same */
        {"a=b=c", "=", {"a", "b=c"}},
        {"a;b", "=;", {"a;b"}},               /* the first step finds no '=' */
        {"x", "abc", {"x"}},
        {std::string("a b\0c d", 7), "  ", {"a", "b"}}, /* the copy ends at the NUL */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tokenize('" << c.text << "', '" << c.delims << "')");
        strtool s;
        fill(s, c.text);
        EXPECT_EQ(tokens(s, c.delims), c.tokens);
        EXPECT_EQ(text(s), c.text);
    }
}

TEST(strtooltokenize, unusableargumentsstorenothing)
{
    strtool *const untouched = reinterpret_cast<strtool *>(0x1234);
    strtool s;
    s.append("a b");
    strtool empty;
    struct {
        strtool *builder;
        const char *delims;
    } cases[] = {{&s, ""}, {&s, 0}, {&empty, " "}};
    for (const auto &c : cases) {
        strtool *out = untouched;
        EXPECT_EQ(c.builder->tokenize(c.delims, &out), 0);
        EXPECT_EQ(out, untouched);
    }
    EXPECT_EQ(s.tokenize(" ", 0), 0);
}

TEST(strtooltokenize, textstaysthesameonstackandheapcopies)
{
    /* 511 bytes and the NUL still fit the 512-byte area; 512 do not. */
    for (size_t size : {510u, 511u, 512u, 513u, 4000u}) {
        SCOPED_TRACE(size);
        std::string t = "head " + std::string(size - 10, 'm') + " tail";
        strtool s;
        fill(s, t);
        EXPECT_EQ(tokens(s, "  "), (std::vector<std::string>{"head", std::string(size - 10, 'm'), "tail"}));
        EXPECT_EQ(text(s), t);
    }
}

TEST(strtooltokenize, fullfixedbuilderkeepsitslastbyte)
{
    /* Unlike split, tokenize copies the text and leaves the builder alone. */
    char storage[3];
    strtool s(storage, sizeof storage);
    s.append("a,b");
    EXPECT_EQ(tokens(s, ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text(s), "a,b");
}
