/* Opening and closing the connection against a real mpd, as the game asks
   for it through "connect" and "disconnect". */
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"
#include "workerhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;
using namespace workertest;

namespace {

mpdserveroptions withpassword()
{
    mpdserveroptions o;
    o.password = true;
    return o;
}

std::string connectedline(int port)
{
    return line("successfully connected to mpd 127.0.0.1:" + std::to_string(port));
}

std::string failedline(int port, const std::string &why)
{
    return line("connection to mpd 127.0.0.1:" + std::to_string(port) + " failed (" + why + ")");
}

/* A port nothing listens on. */
int closedport()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, (struct sockaddr *)&a, sizeof a);
    getsockname(fd, (struct sockaddr *)&a, &len);
    close(fd);
    return ntohs(a.sin_port);
}

}

TEST(connect, withoutpasswordconnectsandloadsthequeue)
{
    mpdserver server;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    std::vector<hostline> lines = p.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, connectedline(server.port()));
    EXPECT_EQ(lines[0].type, melodeck::MSG_INFO);
    EXPECT_TRUE(lines[0].safe);
    EXPECT_EQ(p.get("connect"), "1");
    EXPECT_EQ(p.get("queue", "length"), "5");
}

TEST(connect, withpasswordgetsitspermissions)
{
    mpdserver server(withpassword());
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.get("queue", "length"), "5");
    /* control permission: the server really takes the command */
    EXPECT_EQ(p.set("vol", "37"), 1);
    EXPECT_TRUE(waituntil([&] { return server.mpcline({"volume"}) == "volume: 37%"; }));
}

/* Connects that fail: one error line with the library's reason, nothing
   after it, and the player disconnected. */
TEST(connect, failuresreportthereasonandstaydisconnected)
{
    mpdserver server(withpassword());
    int closed = closedport();
    struct failing {
        std::string value;
        std::string expected;
    } cases[] = {
        {"127.0.0.1 " + std::to_string(server.port()) + " wrong", failedline(server.port(), "incorrect password")},
        {"127.0.0.1 " + std::to_string(closed), failedline(closed, "Connection refused")},
    };
    for (const failing &c : cases) {
        SCOPED_TRACE(c.value);
        pluginrun p;
        EXPECT_EQ(p.set("connect", c.value), 1);
        EXPECT_TRUE(p.waitline(c.expected));
        EXPECT_TRUE(waituntil([&] { return p.get("disconnect") == "1"; }));
        EXPECT_EQ(p.get("connect"), "0");
        p.stop();
        std::vector<hostline> lines = p.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].type, melodeck::MSG_ERROR);
    }
}

/* The game thread is not held while the processing thread waits for a
   greeting that never comes: its calls return, and the connect fails
   when the library's time-out runs out. */
TEST(connect, silentpeerfailsafterthetimeout)
{
    testsupport::scriptedpeer peer(""); /* accepts, never greets */
    pluginrun p;
    EXPECT_EQ(p.set("connect", peer.connectvalue()), 1);
    EXPECT_EQ(p.get("connect"), "0");
    EXPECT_EQ(p.set("cpfmt", "%T"), 1);
    EXPECT_EQ(p.get("cpfmt"), "%T");
    EXPECT_EQ(p.set("connect", "127.0.0.1 1"), 0); /* already connecting */
    EXPECT_TRUE(p.waitline(failedline(peer.port(), "Timeout")));
    EXPECT_TRUE(waituntil([&] { return p.get("disconnect") == "1"; }));
}

TEST(connect, disconnectannouncesandresets)
{
    mpdserver server;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.set("disconnect"), 1);
    EXPECT_TRUE(p.waitline(line("disconnected from mpd")));
    EXPECT_EQ(p.get("disconnect"), "1");
    EXPECT_EQ(p.set("next"), 0);
}

/* "disconnect" then at once "connect": the connect queued behind the
   disconnect survives it, so the player ends connected. */
TEST(connect, disconnectthenconnectendsconnected)
{
    mpdserver server;
    mpdserver other;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    size_t from = p.linecount();
    {
        holdconnlock hold;
        EXPECT_EQ(p.set("disconnect"), 1);
        EXPECT_EQ(p.set("connect", other.connectvalue()), 1);
    }
    EXPECT_TRUE(p.waitline(connectedline(other.port())));
    EXPECT_TRUE(waituntil(refreshed));
    EXPECT_EQ(p.get("connect"), "1");
    EXPECT_EQ(p.textsfrom(from),
              (std::vector<std::string>{line("disconnected from mpd"), connectedline(other.port())}));
    /* the new connection is the one that acts */
    EXPECT_EQ(p.set("vol", "21"), 1);
    EXPECT_TRUE(waituntil([&] { return other.mpcline({"volume"}) == "volume: 21%"; }));
    EXPECT_EQ(server.mpcline({"volume"}), "volume:100%");
}

/* The server dies under a connected player: the next refresh fails, the
   player is told and disconnected, and connects again once the server is
   back. */
TEST(connect, killedserverdisconnectsandcanbereconnected)
{
    mpdserver server;
    pluginrun p;
    ASSERT_TRUE(connectto(p, server));
    size_t from = p.linecount();
    server.kill9();
    EXPECT_TRUE(p.waitline(line("disconnected from mpd")));
    std::vector<std::string> texts = p.textsfrom(from);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind(line("mpd command error (cmd: 17) ("), 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], line("disconnected from mpd"));
    EXPECT_EQ(p.get("disconnect"), "1");

    server.restart();
    ASSERT_TRUE(connectto(p, server));
    EXPECT_EQ(p.get("queue", "length"), "5");
    EXPECT_EQ(p.set("play", "1"), 1);
    EXPECT_TRUE(waituntil([&] { return server.mpcline({"status", "%songpos% %state%"}) == "2 playing"; }));
}
