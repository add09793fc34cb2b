/* The console host's rendering of the plug-in's markup and its reading of
   typed text. */
#include "../../host/markup.h"

#include <gtest/gtest.h>

struct markupcase {
    const char *text;
    const char *plain;
    const char *colour;
};

TEST(hostmarkup, rendersorstripsthecodes)
{
    const markupcase cases[] = {
        {"plain", "plain", "plain\033[0m"},
        {"\f3red\f0green", "redgreen", "\033[31mred\033[32mgreen\033[0m"},
        /* save, change, restore: back to the saved colour */
        {"\f1a\fs\f3b\frc", "abc", "\033[34ma\033[31mb\033[34mc\033[0m"},
        /* restoring with nothing saved: the terminal's colour */
        {"\f2x\fry", "xy", "\033[33mx\033[39my\033[0m"},
        /* other codes and a lone \f at the end are dropped */
        {"\fbbold\f", "bold", "bold\033[0m"},
        /* ISO-8859-1 comes out as UTF-8; control characters as '?' */
        {"caf\xe9 \x1b[2J\x9b", "caf\xc3\xa9 ?[2J?", "caf\xc3\xa9 ?[2J?\033[0m"},
    };
    for (const markupcase &c : cases) {
        EXPECT_EQ(rendermarkup(c.text, false), c.plain) << c.text;
        EXPECT_EQ(rendermarkup(c.text, true), c.colour) << c.text;
    }
}

TEST(hostmarkup, typedtextinthehostcharacterset)
{
    EXPECT_EQ(typedtohost("cpfmt \\f3%t\\f0"), "cpfmt \f3%t\f0");
    EXPECT_EQ(typedtohost("a\\\\f b\\x"), "a\\f b\\x");
    EXPECT_EQ(typedtohost("caf\xc3\xa9"), "caf\xe9");
    EXPECT_EQ(typedtohost("\xe2\x82\xac 5"), "? 5");          /* the euro sign is not in the set */
    EXPECT_EQ(typedtohost("Dvo\xc5\x99\xc3\xa1k \xe2\x80\x93 \xc5\x93"), "Dvor\xe1k - oe"); /* folded */
    EXPECT_EQ(typedtohost("\xce\x9c \xf0\x9f\x8e\xb5"), "? ?");     /* Greek, an emoji: no fold */
    EXPECT_EQ(typedtohost("caf\xe9"), "caf\xe9");             /* already ISO-8859-1 */
    EXPECT_EQ(typedtohost("\xc3"), "\xc3");                   /* cut sequence */
}
