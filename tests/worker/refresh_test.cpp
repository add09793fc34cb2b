/* The once-a-second refresh against a real mpd whose state another client
   (mpc) changes: what it stores, what it announces, the queue it loads. */
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "workerhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;
using namespace workertest;
using namespace testsupport;

TEST(refresh, storeswhattheserverreports)
{
    mpdserver server;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    server.mpc({"volume", "42"});
    server.mpc({"repeat", "on"});
    server.mpc({"random", "on"});
    server.mpc({"crossfade", "6"});
    server.mpc({"play", "3"}); /* mpc counts from 1 */
    EXPECT_TRUE(waituntil([&] { return p.get("queue", "curpos") == "2"; }));
    EXPECT_TRUE(waituntil([&] { return p.get("vol") == "42"; }));
    EXPECT_EQ(p.get("repeat"), "1");
    EXPECT_EQ(p.get("random"), "1");
    EXPECT_EQ(p.get("single"), "0");
    EXPECT_EQ(p.get("consume"), "0");
    EXPECT_EQ(p.get("xfade"), "6");
    EXPECT_EQ(p.get("play"), "1");

    server.mpc({"pause"});
    EXPECT_TRUE(waituntil([&] { return p.get("pause") == "1"; }));
    server.mpc({"stop"});
    EXPECT_TRUE(waituntil([&] { return p.get("stop") == "1"; }));
}

/* With verbose set, a song that another client starts is announced once,
   formatted with cpfmt. */
TEST(refresh, announcesasongchangedbyanotherclient)
{
    mpdserver server;
    pluginrun p;
    ASSERT_EQ(p.set("verbose", "1"), 1);
    ASSERT_EQ(p.set("cpfmt", "song %t"), 1);
    ASSERT_TRUE(connectto(p, server));
    server.mpc({"play", "2"});
    EXPECT_TRUE(p.waitline(line("song 5:00")));
    server.mpc({"next"});
    EXPECT_TRUE(p.waitline(line("song 4:05")));
    /* a refresh or two more, and still once each */
    server.mpc({"volume", "17"});
    EXPECT_TRUE(waituntil([&] { return p.get("vol") == "17"; }));
    EXPECT_EQ(p.count(line("song 5:00")), 1);
    EXPECT_EQ(p.count(line("song 4:05")), 1);
    for (const hostline &l : p.lines()) {
        if (l.text == line("song 4:05")) {
            EXPECT_EQ(l.type, melodeck::MSG_INFO);
        }
    }
}

TEST(refresh, announcesnothingwithoutverbose)
{
    mpdserver server;
    pluginrun p;
    ASSERT_EQ(p.set("cpfmt", "song %t"), 1);
    ASSERT_TRUE(connectto(p, server));
    size_t from = p.linecount();
    server.mpc({"play", "2"});
    EXPECT_TRUE(waituntil([&] { return p.get("queue", "curpos") == "1"; }));
    EXPECT_TRUE(p.textsfrom(from).empty());
}

TEST(refresh, reloadsthequeuewhenanotherclientchangesit)
{
    mpdserver server;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.get("queue", "get 0 %t"), "3:00");
    server.mpc({"del", "1"});
    EXPECT_TRUE(waituntil([&] { return p.get("queue", "length") == "4"; }));
    EXPECT_EQ(p.get("queue", "get 0 %t"), "5:00");
    EXPECT_EQ(p.get("queue", "get 3 %t"), "1:00");
    server.mpc({"add", "01-first.flac", "01-first.flac"});
    EXPECT_TRUE(waituntil([&] { return p.get("queue", "length") == "6"; }));
    EXPECT_EQ(p.get("queue", "get 5 %t"), "3:00");
    server.mpc({"clear"});
    EXPECT_TRUE(waituntil([&] { return p.get("queue", "length") == "0"; }));
    EXPECT_EQ(p.get("queue", "busy"), "0");
}

TEST(refresh, emptyqueueloadsnothing)
{
    mpdserveroptions o;
    o.queue.clear();
    mpdserver server(o);
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.get("queue", "length"), "0");
    EXPECT_EQ(p.get("queue", "busy"), "0");
    EXPECT_EQ(p.get("queue", "curpos"), "-1");
    server.mpc({"add", "03-third.flac"});
    EXPECT_TRUE(waituntil([&] { return p.get("queue", "length") == "1"; }));
    EXPECT_EQ(p.get("queue", "get 0 %t"), "4:05");
}

TEST(refresh, serverwithoutmixerhasvolumeminusone)
{
    mpdserveroptions o;
    o.mixer = testsupport::MIXER_NONE;
    mpdserver server(o);
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.get("vol"), "-1");
    EXPECT_EQ(mpcvolume(server), -1);
}

/* A disconnect forgets the loaded queue version: the first refresh of the
   next connection loads the queue even though the server's is unchanged. */
TEST(refresh, reconnectloadsthequeueagain)
{
    mpdserver server;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.set("disconnect"), 1);
    EXPECT_TRUE(p.waitline(line("disconnected from mpd")));
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.get("queue", "length"), "5");
    EXPECT_EQ(p.get("queue", "get 4 %t"), "1:00");
}
