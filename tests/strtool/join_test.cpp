/* Appending several builders with a separator. */
#include <gtest/gtest.h>

#include <vector>

#include "strtooltext.h"

using mod::strtool;

namespace {

/* Growable parts holding the given texts, and the pointer array join takes. */
struct parts {
    std::vector<strtool> held;
    std::vector<const strtool *> list;

    explicit parts(const std::vector<std::string> &texts) : held(texts.size())
    {
        for (size_t i = 0; i < texts.size(); ++i) {
            fill(held[i], texts[i]);
            list.push_back(&held[i]);
        }
    }
    const strtool *const *data() const { return list.data(); }
    unsigned count() const { return (unsigned)list.size(); }
};

}

TEST(strtooljoin, cases)
{
    const struct {
        std::vector<std::string> parts;
        const char *sep;
        unsigned fixedsize; /* 0: growable */
        std::string joined;
    } cases[] = {
        {{"a", "", "b"}, ",", 0, "a,,b"},
        {{"a", "", "b"}, 0, 0, "ab"},
        {{"a", "", "b"}, "", 0, "ab"},
        {{}, ",", 0, ""},
        {{"only"}, ",", 0, "only"},
        {{"x", "y", "z"}, " - ", 0, "x - y - z"},
        {{"abc", "def"}, "-", 4, "abc-"},       /* the second part is dropped */
        {{"ab", "cd"}, "--", 3, "ab-"},          /* a separator may be cut */
        {{"abcd", "ef"}, "-", 4, "abcd"},        /* or left out */
        {{"a", "b"}, ",", 8, "a,b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts.size() << " parts, fixed " << c.fixedsize
                                        << ", '" << c.joined << "'");
        parts p(c.parts);
        std::vector<char> storage(c.fixedsize ? c.fixedsize : 1);
        strtool growable;
        strtool fixed(storage.data(), (unsigned)storage.size());
        strtool &target = c.fixedsize ? fixed : growable;
        target.join(p.data(), p.count(), c.sep);
        EXPECT_EQ(text(target), c.joined);
    }
}

TEST(strtooljoin, appendsbehindexistingtext)
{
    parts p({"b", "c"});
    strtool s;
    s.append("a:");
    s.join(p.data(), p.count(), "+");
    EXPECT_EQ(text(s), "a:b+c");
}

TEST(strtooljoin, newbuilderreservesthewholeresultatonce)
{
    /* 10 parts of 10 bytes and 9 separators: 109 bytes and a NUL need
       15 doubled to 120 in one step; part by part it would end elsewhere. */
    parts p(std::vector<std::string>(10, "0123456789"));
    strtool s;
    s.join(p.data(), p.count(), ",");
    EXPECT_EQ(s.length(), 109u);
    EXPECT_EQ(s.bufsize, 120u);
}

TEST(strtooljoin, targetamongthepartscountsitsoldtext)
{
    strtool other;
    other.append("cd");
    for (unsigned fixedsize : {0u, 32u}) {
        SCOPED_TRACE(fixedsize);
        char storage[32];
        strtool growable;
        strtool fixed(storage, fixedsize ? fixedsize : 1);
        strtool &s = fixedsize ? fixed : growable;
        s.append("ab");
        const strtool *list[] = {&s, &other, &s};
        s.join(list, 3, ",");
        EXPECT_EQ(text(s), "abab,cd,ab");
    }
}
