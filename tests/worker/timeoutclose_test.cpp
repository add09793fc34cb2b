/* A request that timed out does not happen later: the connection is reset,
   so that a server that was stopped, not gone, drops the request still
   unread in its socket when it goes on. */
#include "peerreplies.h"
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

/* The peer stops reading at the idle it is sent once connected, as a
   stopped server does; a "next" given then waits unread in its socket,
   with the noidle ahead of it, until the time-out.  Let go after that,
   the peer finds the connection reset: neither line reaches it.  The idle
   second's refresh may come first on a stalled machine, and take the
   time-out instead: then the try is made again. */
TEST(timeoutclose, arequestthattimedoutisreset)
{
    bool tried = false;
    for (int attempt = 0; attempt < 3 && !tried; attempt++) {
        SCOPED_TRACE(attempt);
        scriptedpeer peer;
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 0));
        size_t from = host.linecount();
        int gate = peer.freeze("idle");
        ASSERT_TRUE(peer.waitheld(gate));
        size_t received = peer.received().size();
        EXPECT_EQ(host.setparam("next"), 1);
        ASSERT_TRUE(host.waitline("disconnected from mpd", from)) << host.transcript();
        peer.release(gate);
        ASSERT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
        tried = host.hasline(errorline(7, "Timeout"), from);
        if (!tried) continue;
        std::vector<std::string> lines = peer.received();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + received, lines.end()), std::vector<std::string>{})
            << host.transcript();
        EXPECT_EQ(peer.log().resets, 1);
    }
    EXPECT_TRUE(tried);
}

/* A refused request, and the connection a player's disconnect closes, are
   no time-out: closed as ever, what was sent before reaches the peer. */
TEST(timeoutclose, anordinarycloseisnoreset)
{
    scriptedpeer peer;
    peer.answer("play", "ACK [50@0] {play} the player jammed\n", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("play"), 1);
    EXPECT_TRUE(host.waitline(errorline(2, "the player jammed"), from));
    int gate = peer.freeze("idle");
    ASSERT_TRUE(peer.waitheld(gate));
    EXPECT_EQ(host.setparam("disconnect"), 1);
    ASSERT_TRUE(host.waitline("disconnected from mpd", from));
    peer.release(gate);
    ASSERT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
    EXPECT_EQ(peer.log().resets, 0);
}

/* The same against a real mpd stopped with SIGSTOP.  The volume change
   typed waits for connlock, held by the test, before it is sent, so that
   it is the request that meets the stopped server, whatever the thread
   was doing; it times out, and once the server runs again the volume
   stays what it was.  mpc's status is answered after the server has
   dealt with the plug-in's connection, whose end it found waiting. */
TEST(timeoutclose, astoppedserverdoesnotsetthevolumelater)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    int volume = mpcvolume(server);
    size_t from = host.linecount();
    {
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("vol", std::to_string(volume / 2)), 1);
        server.suspend();
    }
    EXPECT_TRUE(host.waitline("disconnected from mpd", from)) << host.transcript();
    EXPECT_TRUE(host.hasline(errorline(10, "Timeout"), from)) << host.transcript();
    server.resume();
    EXPECT_EQ(mpcvolume(server), volume);
}
