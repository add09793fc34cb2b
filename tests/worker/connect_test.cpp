/* Opening and closing the connection against a real mpd, as the game asks
   for it through "connect" and "disconnect". */
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/refusingport.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

mpdserveroptions withpassword()
{
    mpdserveroptions o;
    o.password = true;
    return o;
}

std::string connectedline(int port)
{
    return plugintext("successfully connected to mpd 127.0.0.1:" + std::to_string(port));
}

std::string failedline(int port, const std::string &why)
{
    return plugintext("connection to mpd 127.0.0.1:" + std::to_string(port) + " failed (" + why + ")");
}

}

TEST(connect, withoutpasswordconnectsandloadsthequeue)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    std::vector<consoleline> lines = host.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, connectedline(server.port()));
    EXPECT_EQ(lines[0].type, melodeck::MSG_INFO);
    EXPECT_TRUE(lines[0].safe);
    EXPECT_FALSE(lines[0].fromcall);
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.getparam("queue", "length"), "5");
}

TEST(connect, withpasswordgetsitspermissions)
{
    mpdserver server(withpassword());
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("queue", "length"), "5");
    /* control permission: the server really takes the command */
    EXPECT_EQ(host.setparam("vol", "37"), 1);
    EXPECT_TRUE(waituntil([&] { return server.mpcline({"volume"}) == "volume: 37%"; }));
}

/* Connects that fail: one error line with the library's reason, nothing
   after it, and the player disconnected. */
TEST(connect, failuresreportthereasonandstaydisconnected)
{
    mpdserver server(withpassword());
    refusingport closed;
    struct failing {
        std::string value;
        std::string expected;
    } cases[] = {
        {"127.0.0.1 " + std::to_string(server.port()) + " wrong", failedline(server.port(), "incorrect password")},
        {"127.0.0.1 " + std::to_string(closed.port()), failedline(closed.port(), "Connection refused")},
    };
    for (const failing &c : cases) {
        SCOPED_TRACE(c.value);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        EXPECT_EQ(host.setparam("connect", c.value), 1);
        EXPECT_TRUE(host.waitline(c.expected));
        EXPECT_TRUE(waituntil([&] { return host.getparam("disconnect") == "1"; }));
        EXPECT_EQ(host.getparam("connect"), "0");
        host.deinit();
        std::vector<consoleline> lines = host.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.expected);
        EXPECT_EQ(lines[0].type, melodeck::MSG_ERROR);
    }
}

/* The game thread is not held while the processing thread waits for a
   greeting that never comes: its calls return, and the connect fails
   when the library's time-out runs out. */
TEST(connect, silentpeerfailsafterthetimeout)
{
    scriptedpeer peer(""); /* accepts, never greets */
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
    EXPECT_EQ(host.getparam("connect"), "0");
    EXPECT_EQ(host.setparam("cpfmt", "%T"), 1);
    EXPECT_EQ(host.getparam("cpfmt"), "%T");
    EXPECT_EQ(host.setparam("connect", "127.0.0.1 1"), 0); /* already connecting */
    EXPECT_TRUE(host.waitline(failedline(peer.port(), "Timeout")));
    EXPECT_TRUE(waituntil([&] { return host.getparam("disconnect") == "1"; }));
}

TEST(connect, disconnectannouncesandresets)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("disconnect"), 1);
    EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd"), from));
    EXPECT_EQ(host.getparam("disconnect"), "1");
    EXPECT_EQ(host.setparam("next"), 0);
}

/* "disconnect" then at once "connect": the connect queued behind the
   disconnect survives it, so the player ends connected. */
TEST(connect, disconnectthenconnectendsconnected)
{
    mpdserver server;
    mpdserver other;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    size_t from = host.linecount();
    {
        /* the disconnect waits for connlock, so the connect is queued
           behind it before it runs */
        connlockhold hold(host);
        EXPECT_EQ(host.setparam("disconnect"), 1);
        EXPECT_EQ(host.setparam("connect", other.connectvalue()), 1);
    }
    EXPECT_TRUE(host.waitline(connectedline(other.port()), from));
    EXPECT_TRUE(host.waitrefreshed(mpcvolume(other), mpcqueuelength(other)));
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.texts(from),
              (std::vector<std::string>{plugintext("disconnected from mpd"), connectedline(other.port())}));
    /* the new connection is the one that acts */
    EXPECT_EQ(host.setparam("vol", "21"), 1);
    EXPECT_TRUE(waituntil([&] { return other.mpcline({"volume"}) == "volume: 21%"; }));
    EXPECT_EQ(server.mpcline({"volume"}), "volume:100%");
}

/* The server dies under a connected player: the next refresh fails, the
   player is told and disconnected, and connects again once the server is
   back. */
TEST(connect, killedserverdisconnectsandcanbereconnected)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    size_t from = host.linecount();
    server.kill9();
    EXPECT_TRUE(host.waitline(plugintext("disconnected from mpd"), from));
    std::vector<std::string> texts = host.texts(from);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind(plugintext("mpd command error (cmd: 17) ("), 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], plugintext("disconnected from mpd"));
    EXPECT_EQ(host.getparam("disconnect"), "1");

    server.restart();
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("queue", "length"), "5");
    EXPECT_EQ(host.setparam("play", "1"), 1);
    EXPECT_TRUE(waituntil([&] { return server.mpcline({"status", "%songpos% %state%"}) == "2 playing"; }));
}
