/* The owned converted copy of a text. */
#include "songstate.h"

#include "present/utf2brix.h"

#include <memory>
#include <string.h>

using namespace melodeck;

namespace {

TEST(utf2brix, startswithouttext)
{
    utf2brix text;
    EXPECT_EQ(text.len, 0);
    EXPECT_EQ(text.buf, nullptr);
}

TEST(utf2brix, nullandemptygivenothing)
{
    utf2brix text;
    for (const char *in : {(const char *)0, ""}) {
        const char *out = text.create(in);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, "");
        EXPECT_EQ(text.len, 0);
        EXPECT_EQ(text.buf, nullptr);
    }
}

TEST(utf2brix, asciiunchanged)
{
    utf2brix text;
    const char *out = text.create("Foo - Bar");
    EXPECT_EQ(out, text.buf);
    EXPECT_STREQ(out, "Foo - Bar");
    EXPECT_EQ(text.len, 9);
}

TEST(utf2brix, converts)
{
    utf2brix text;
    const char *out = text.create("Bj\xC3\xB6rk \xE2\x98\x85 J\xC3\xB3ga");
    EXPECT_EQ(std::string(out), "\x42\x6A\xF6\x72\x6B  J\xF3ga");
    EXPECT_EQ(text.len, 11);
    EXPECT_EQ(text.buf[text.len], '\0');
    /* what ISO-8859-1 lacks and can be folded */
    out = text.create("Bj\xC3\xB6rk \xE2\x80\x93 Dvo\xC5\x99\xC3\xA1k");
    EXPECT_EQ(std::string(out), "\x42\x6A\xF6\x72\x6B - Dvor\xE1k");
    EXPECT_EQ(text.len, 14);
    EXPECT_EQ(text.buf[text.len], '\0');
}

/* Nothing survives the conversion: an owned empty text. */
TEST(utf2brix, nothingkept)
{
    utf2brix text;
    const char *out = text.create("\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(out, text.buf);
    ASSERT_NE(text.buf, nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(text.len, 0);
}

/* Each create replaces the text; the sanitizer build sees a leak if the
   first is not released. */
TEST(utf2brix, createreplaces)
{
    utf2brix text;
    text.create("first text, longer than the second");
    const char *out = text.create("J\xC3\xB3ga");
    EXPECT_EQ(std::string(out), "J\xF3ga");
    EXPECT_EQ(text.len, 4);
    text.create(0);
    EXPECT_EQ(text.buf, nullptr);
    EXPECT_EQ(text.len, 0);
    text.create("again");
    EXPECT_STREQ(text.buf, "again");
}

/* Used and destroyed through the base class, as shared utility code does. */
TEST(utf2brix, throughthebase)
{
    std::unique_ptr<brixutfbase> text(new utf2brix);
    EXPECT_STREQ(text->create("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(text->len, 4);
}

}
