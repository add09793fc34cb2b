/* deinit, init again, and unloading the object, with the processing
   thread connected to a scripted peer. */
#include "connectedplugin.h"

#include <dlfcn.h>

using namespace testsupport;

typedef connectedplugin lifecycle;

TEST_F(lifecycle, deinitdeletespendingcommandsunexecuted)
{
    /* Keep the thread inside a pause while three more commands wait. */
    int busy = peer.hold("pause");
    ASSERT_EQ(host.setparam("pause"), 1);
    ASSERT_TRUE(peer.waitheld(busy));
    ASSERT_EQ(host.setparam("next"), 1);
    ASSERT_EQ(host.setparam("prev"), 1);
    ASSERT_EQ(host.setparam("play", "2"), 1);
    size_t lines = host.linecount();

    /* deinit has cleared the run flag by the time it waits for the thread:
       only then may the pause end. */
    sdlonnext(SDLCALL_WAITTHREAD, [&] { peer.release(busy); });
    EXPECT_EQ(host.deinit(), 0);

    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }))
        << "deinit closes the connection";
    EXPECT_EQ(receivedsince(0).back(), "pause");
    EXPECT_EQ(host.linecount(), lines) << "deinit prints nothing:\n" << host.transcript();
    EXPECT_EQ(sdlliveobjects(), 0);

    /* Nor does a new init find them. */
    sdlreset();
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.getparam("connect"), "0");
    connect();
    EXPECT_FALSE(received("next"));
    EXPECT_FALSE(received("previous"));
    EXPECT_FALSE(received("play \"2\""));
}

TEST_F(lifecycle, initafterdeinitkeepsthesettings)
{
    ASSERT_EQ(host.setparam("cpfmt", "%t by %a"), 1);
    ASSERT_EQ(host.setparam("qfmt", "%f"), 1);
    ASSERT_EQ(host.setparam("verbose", "1"), 1);
    EXPECT_EQ(host.deinit(), 0);
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));

    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.getparam("connect"), "0");
    EXPECT_EQ(host.getparam("disconnect"), "1");
    EXPECT_EQ(host.getparam("cpfmt"), "%t by %a");
    EXPECT_EQ(host.getparam("qfmt"), "%f");
    EXPECT_EQ(host.getparam("verbose"), "1");
    /* The new thread works. */
    connect();
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_FALSE(host.hasline("disconnected from mpd")) << host.transcript();
}

TEST_F(lifecycle, unloadafterdeinitandloadagain)
{
    std::string defaultformat = host.getparam("cpfmt");
    ASSERT_EQ(host.setparam("cpfmt", "%t"), 1);
    EXPECT_EQ(host.deinit(), 0);
    host.unload();
    /* Really gone: the next load constructs the globals afresh. */
    EXPECT_EQ(dlopen(MELODECK_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);

    ASSERT_TRUE(host.load());
    sdlreset();
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.getparam("cpfmt"), defaultformat);
    connect();
    EXPECT_EQ(peer.log().accepted, 2);
}
