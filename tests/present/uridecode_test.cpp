/* A URI's percent-encoding undone for showing it: only where the text has
   a scheme, every %XX of two hex digits, the rest as it is. */
#include "present/uridecode.h"

#include <gtest/gtest.h>

#include <string>

using namespace melodeck;

TEST(uridecode, aschemesescapesanapathasitis)
{
    struct decodecase {
        std::string uri;
        std::string shown;
    } cases[] = {
        {"local:track:01-Canci%C3%B3n.flac", "local:track:01-Canci\xC3\xB3n.flac"},
        {"local:track:extra/03-%C3%89toile.ogg", "local:track:extra/03-\xC3\x89toile.ogg"},
        {"http://127.0.0.1:8000/a%20b%2fc", "http://127.0.0.1:8000/a b/c"},
        {"file:%41%4a%4A", "file:AJJ"},
        /* not an escape: kept */
        {"local:track:100%.flac", "local:track:100%.flac"},
        {"local:track:%zz%4", "local:track:%zz%4"},
        {"local:track:%", "local:track:%"},
        /* a NUL would end the text */
        {"local:track:a%00b", "local:track:a%00b"},
        /* no scheme: a path of the library, whose '%' is its own */
        {"extra/%C3%B3.flac", "extra/%C3%B3.flac"},
        {"100%25.flac", "100%25.flac"},
        {"1ab:%41", "1ab:%41"},
        {"a b:%41", "a b:%41"},
        {"ab/c:%41", "ab/c:%41"},
        {"", ""},
    };
    for (const decodecase &c : cases) {
        fixedstr out;
        EXPECT_EQ(std::string(mpddecodeuri(out, c.uri.c_str())), c.shown) << c.uri;
    }
}

TEST(uridecode, cutatthetextsroom)
{
    std::string uri = "local:";
    for (int i = 0; i < 200; i++) uri += "%41";
    fixedstr out;
    std::string shown = mpddecodeuri(out, uri.c_str());
    EXPECT_EQ(shown, "local:" + std::string(200, 'A'));
    uri = "local:" + std::string(400, 'x');
    shown = mpddecodeuri(out, uri.c_str());
    EXPECT_EQ(shown.size(), (size_t)FIXEDSTR_SIZE - 1);
}
