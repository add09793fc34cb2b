/* The once-a-second refresh against a real mpd whose state another client
   (mpc) changes: what it stores, what it announces, the queue it loads. */
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

using namespace testsupport;

// The server's state reaches the plug-in only at a refresh, so the test polls. Play is the last
// command sent: a status showing its position was taken after the settings before it, which is why
// repeat to play can be read once without a wait.
TEST(refresh, storeswhattheserverreports)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    server.mpc({"volume", "42"});
    server.mpc({"repeat", "on"});
    server.mpc({"random", "on"});
    server.mpc({"crossfade", "6"});
    server.mpc({"play", "3"}); /* mpc counts from 1 */
    // curpos counts from 0, so the third song shows as 2.
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "2"; }));
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "42"; }));
    EXPECT_EQ(host.getparam("repeat"), "1");
    EXPECT_EQ(host.getparam("random"), "1");
    EXPECT_EQ(host.getparam("single"), "0");
    EXPECT_EQ(host.getparam("consume"), "0");
    EXPECT_EQ(host.getparam("xfade"), "6");
    EXPECT_EQ(host.getparam("play"), "1");

    // Pause has to be seen before stop is sent. Back to back, both could fall between two
    // refreshes and the paused state would never show.
    server.mpc({"pause"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("pause") == "1"; }));
    server.mpc({"stop"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("stop") == "1"; }));
}

/* With verbose set, a song that another client starts is announced once,
   formatted with cpfmt. */
TEST(refresh, announcesasongchangedbyanotherclient)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("verbose", "1"), 1);
    // %t gives the song's length, and the lengths checked in these tests differ from song to song,
    // so a length tells which one was announced: 5:00 for the second, 4:05 for the third.
    ASSERT_EQ(host.setparam("cpfmt", "song %t"), 1);
    ASSERT_TRUE(connectserver(host, server));
    server.mpc({"play", "2"});
    // Without this wait, next could arrive before any refresh had seen the second song, and its
    // line would never be printed.
    EXPECT_TRUE(host.waitline(plugintext("song 5:00")));
    server.mpc({"next"});
    EXPECT_TRUE(host.waitline(plugintext("song 4:05")));
    /* a refresh or two more, and still once each */
    server.mpc({"volume", "17"});
    // The 4:05 line was already there when the volume changed, so 17 can only come from a later
    // refresh. A repeat announced by that refresh would show in the counts below.
    EXPECT_TRUE(waituntil([&] { return host.getparam("vol") == "17"; }));
    EXPECT_EQ(host.count(plugintext("song 5:00")), 1);
    EXPECT_EQ(host.count(plugintext("song 4:05")), 1);
    for (const consoleline &l : host.lines()) {
        if (l.text == plugintext("song 4:05")) {
            EXPECT_EQ(l.type, melodeck::MSG_INFO);
        }
    }
}

TEST(refresh, announcesnothingwithoutverbose)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("cpfmt", "song %t"), 1);
    ASSERT_TRUE(connectserver(host, server));
    // Taken after connecting, so that the lines of the connect itself are left out of the
    // comparison.
    size_t from = host.linecount();
    server.mpc({"play", "2"});
    // Position 1 proves that a refresh has stored the new song. Looking for silence before that
    // would pass without testing anything.
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == "1"; }));
    EXPECT_TRUE(host.texts(from).empty());
}

TEST(refresh, reloadsthequeuewhenanotherclientchangesit)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("queue", "get 0 %t"), "3:00");
    // mpc deletes position 0 here. The rest move up by one: 5:00 from 1 to 0, and the last song,
    // 1:00, from 4 to 3.
    server.mpc({"del", "1"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "4"; }));
    EXPECT_EQ(host.getparam("queue", "get 0 %t"), "5:00");
    EXPECT_EQ(host.getparam("queue", "get 3 %t"), "1:00");
    // The same file twice makes two entries, so the length goes from 4 to 6 and the last one sits
    // at position 5.
    server.mpc({"add", "01-first.flac", "01-first.flac"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "6"; }));
    EXPECT_EQ(host.getparam("queue", "get 5 %t"), "3:00");
    server.mpc({"clear"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "0"; }));
    EXPECT_EQ(host.getparam("queue", "busy"), "0");
}

TEST(refresh, emptyqueueloadsnothing)
{
    mpdserveroptions o;
    o.queue.clear();
    mpdserver server(o);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("queue", "length"), "0");
    EXPECT_EQ(host.getparam("queue", "busy"), "0");
    // With no current song the position is -1, as 0 would mean the first entry.
    EXPECT_EQ(host.getparam("queue", "curpos"), "-1");
    // A queue that starts empty must still be followed: the first song added later is loaded like
    // any other.
    server.mpc({"add", "03-third.flac"});
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == "1"; }));
    EXPECT_EQ(host.getparam("queue", "get 0 %t"), "4:05");
}

TEST(refresh, serverwithoutmixerhasvolumeminusone)
{
    mpdserveroptions o;
    o.mixer = testsupport::MIXER_NONE;
    mpdserver server(o);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("vol"), "-1");
    // The same value read from the server's side shows that -1 is what it reports, not a volume
    // the plug-in failed to fetch.
    EXPECT_EQ(mpcvolume(server), -1);
}

/* A disconnect forgets the loaded queue version: the first refresh of the
   next connection loads the queue even though the server's is unchanged. */
TEST(refresh, reconnectloadsthequeueagain)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.setparam("disconnect"), 1);
    // The printed line marks the end of the old connection. Connecting only after it keeps the two
    // connections apart.
    EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd")));
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("queue", "length"), "5");
    EXPECT_EQ(host.getparam("queue", "get 4 %t"), "1:00");
}
