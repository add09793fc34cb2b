/* The tags players sort by in the formats, against a real mpd whose test
   library has dates, album artists, discs and a composer: %d, %B, %D, %C
   and the position %P, in the queue's entries (listed whole when the
   format comes in, and fetched as another client adds) and in the current
   song. */
#include "paramhost.h"

using namespace paramtest;

namespace {

class sorttags : public connectedhost {};

}

TEST_F(sorttags, theformatsshowthetagsplayerssortby)
{
    /* The default formats have none of them. */
    EXPECT_EQ(answer("queue", "get 1 [%d]"), "[]");
    ASSERT_EQ(set("qfmt", "%P|%d|%B|%D|%C|%T").result, 1);
    EXPECT_TRUE(waitanswer("queue", "get 1", "2|1997-09-22|Bj\xF6rk|1|Sj\xF3n|J\xF3ga"));
    EXPECT_EQ(answer("queue", "get 0"), "1|1996|Foo|1||Bar");
    EXPECT_EQ(answer("queue", "get 2"), "3|2005|Sigur R\xF3s|2||Hopp\xEDpolla");
    /* untagged, and Greek only */
    EXPECT_EQ(answer("queue", "get 3"), "4|||||unknown title");
    EXPECT_EQ(answer("queue", "get 4"), "5|||||unknown title");
    /* A format given with the request shows what the entries keep. */
    EXPECT_EQ(answer("queue", "get 2 %D/%d"), "2/2005");

    /* Songs another client adds come with them too. */
    server.mpc({"add", "extra/07-seventh.flac"});
    EXPECT_TRUE(waitanswer("queue", "get 5", "6|1996-11|Various Artists|2|Hildur Gu\xF0nad\xF3ttir|Sieben"));

    /* The current song, by cpfmt. */
    ASSERT_EQ(set("cpfmt", "%P: %T (%d, %C)").result, 1);
    ASSERT_EQ(set("play", "1").result, 1);
    EXPECT_TRUE(waitanswer("cp", "", "2: J\xF3ga (1997-09-22, Sj\xF3n)"));
    EXPECT_EQ(answer("status").rfind("playing 2/6 ", 0), 0u) << answer("status");

    /* Back to the defaults. */
    ASSERT_EQ(set("qfmt", "").result, 1);
    ASSERT_EQ(set("cpfmt", "").result, 1);
    EXPECT_EQ(answer("queue", "get 1"), "\f7Homogenic: \f7Bj\xF6rk | J\xF3ga \f9[5:00]\fr");
    EXPECT_EQ(answer("connect"), "1");
}
