/* Cutting the text at a separator string. */
#include <gtest/gtest.h>

#include <vector>

#include "strtooltext.h"

using mod::strtool;

static std::vector<std::string> texts(const strtool *pieces, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(text(pieces[i]));
    return out;
}

TEST(strtoolsplit, cases)
{
    const struct {
        std::string text;
        const char *sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {",a,", ",", {"", "a", ""}},
        {"aaa", "aa", {"", "a"}},         /* occurrences never overlap */
        {"abc", ",", {"abc"}},
        {"one--two--", "--", {"one", "two", ""}},
        {",", ",", {"", ""}},
        {std::string("a,b\0,c", 6), ",", {"a", std::string("b\0,c", 4)}}, /* the last piece runs to the end */
        {std::string("ab\0,c", 5), ",", {std::string("ab\0,c", 5)}},     /* no occurrence before the NUL */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "split('" << c.text << "', '" << c.sep << "')");
        strtool s;
        fill(s, c.text);
        strtool *pieces = 0;
        int n = s.split(c.sep, &pieces);
        ASSERT_NE(pieces, nullptr);
        EXPECT_EQ(texts(pieces, n), c.pieces);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(pieces[i].autogrow);
        EXPECT_EQ(text(s), c.text);
        delete[] pieces;
    }
}

TEST(strtoolsplit, unusableargumentsstorenothing)
{
    strtool *const untouched = reinterpret_cast<strtool *>(0x1234);
    strtool s;
    s.append("a,b");
    strtool empty;
    struct {
        strtool *builder;
        const char *sep;
    } cases[] = {{&s, ""}, {&s, 0}, {&empty, ","}};
    for (const auto &c : cases) {
        strtool *out = untouched;
        EXPECT_EQ(c.builder->split(c.sep, &out), 0);
        EXPECT_EQ(out, untouched);
    }
    EXPECT_EQ(s.split(",", 0), 0);
    EXPECT_EQ(text(s), "a,b");
}

TEST(strtoolsplit, fullfixedbuildersplitsitsstrtext)
{
    /* The search needs a terminator, and a full fixed builder makes room
       for it by giving up its last byte. */
    char storage[4];
    strtool s(storage, sizeof storage);
    s.append("a,bc");
    strtool *pieces = 0;
    int n = s.split(",", &pieces);
    EXPECT_EQ(texts(pieces, n), (std::vector<std::string>{"a", "b"}));
    delete[] pieces;
}
