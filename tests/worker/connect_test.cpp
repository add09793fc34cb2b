/* Opening and closing the connection against a real mpd, as the game asks
   for it through "connect" and "disconnect". */
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/refusingport.h"
#include "support/scriptedpeer.h"
#include "support/sdlshim.h"
#include "support/testhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdlib.h>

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
        /* No password for a server without default permissions: it greets,
           and refuses the status the connect asks for. */
        {"127.0.0.1 " + std::to_string(server.port()),
         failedline(server.port(), "you don't have permission for \"status\"")},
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

/* deinit while a connect waits for the greeting: whatever the connect's
   end, the time-out or a late greeting that would connect, it ends
   without a word. */
TEST(connect, deinitduringaconnectprintsnothing)
{
    for (bool greetslate : {false, true}) {
        SCOPED_TRACE(greetslate ? "greets once deinit waits" : "never greets");
        scriptedpeer peer;
        int gate = peer.holdgreeting();
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        ASSERT_TRUE(peer.waitheld(gate));
        /* deinit has cleared the run flag by the time it waits for the
           thread */
        if (greetslate) sdlonnext(SDLCALL_WAITTHREAD, [&] { peer.release(gate); });
        EXPECT_EQ(host.deinit(), 0);
        EXPECT_EQ(host.linecount(), 0u) << host.transcript();
        if (greetslate) {
            EXPECT_TRUE(peer.waitfor([](const peerlog &l) { return l.closed == 1; }));
        }
    }
}

/* A host written PASSWORD@HOST, as MPD_HOST and mpc take it: libmpdclient
   sends the password itself, and no line shows it, neither the success,
   nor a failure, nor a retry's success; each shows the host as the library
   reads it.  A socket path is shown as it was given, without a port. */
TEST(connect, apasswordinfrontofthehostisnevershown)
{
    refusingport closed;
    struct hidden {
        const char *what;
        std::function<void(scriptedpeer &)> script;
        std::string value; /* after "secret@"; PEER stands for the peer's port */
        std::vector<std::string> lines;
    } cases[] = {
        {"connected", [](scriptedpeer &) {}, "127.0.0.1 PEER",
         {"successfully connected to mpd 127.0.0.1:PEER"}},
        {"refused connection", [](scriptedpeer &) {}, "127.0.0.1 " + std::to_string(closed.port()),
         {"connection to mpd 127.0.0.1:" + std::to_string(closed.port()) + " failed (Connection refused)"}},
        {"the password refused", [](scriptedpeer &p) { p.answer("password", "ACK [3@0] {password} incorrect password\n"); },
         "127.0.0.1 PEER", {"connection to mpd 127.0.0.1:PEER failed (incorrect password)"}},
        {"the third word refused",
         [](scriptedpeer &p) { p.answer("password \"other\"", "ACK [3@0] {password} incorrect password\n"); },
         "127.0.0.1 PEER other", {"connection to mpd 127.0.0.1:PEER failed (incorrect password)"}},
        {"a retry",
         [](scriptedpeer &p) {
             p.answer("status", scriptedpeer::statusreply(), 1);
             p.drop("status", 1);
         },
         "127.0.0.1 PEER",
         {"successfully connected to mpd 127.0.0.1:PEER", "mpd command error (cmd: 17) (Connection closed by the server)",
          "disconnected from mpd", "successfully connected to mpd 127.0.0.1:PEER"}},
    };
    for (const hidden &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        c.script(peer);
        auto withport = [&](std::string text) {
            size_t at = text.find("PEER");
            return at == std::string::npos ? text : text.replace(at, 4, std::to_string(peer.port()));
        };
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        EXPECT_EQ(host.setparam("connect", "secret@" + withport(c.value)), 1);
        ASSERT_TRUE(waituntil([&] { return host.linecount() >= c.lines.size(); })) << host.transcript();
        host.deinit();
        std::vector<std::string> expected;
        for (const std::string &l : c.lines) expected.push_back(plugintext(withport(l)));
        EXPECT_EQ(host.texts(), expected) << host.transcript();
        for (const std::string &l : host.texts()) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
        if (c.value.find("PEER") != std::string::npos) {
            EXPECT_EQ(peer.received().at(0), "password \"secret\"");
        }
    }
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", "/nonexistent/melodeck.sock"), 1);
    EXPECT_TRUE(host.waitline(plugintext("connection to mpd /nonexistent/melodeck.sock failed (")))
        << host.transcript();
}

/* The lines name the server as the client library reached it: a local
   socket by its address alone, no port going with it, also when a password
   is written in front; port 0 by the port the library took instead
   (MPD_PORT's).  Each connect then drives its server. */
TEST(connect, thelinesnametheserverasreached)
{
    auto socketoptions = [](bool abstract, bool password) {
        mpdserveroptions o;
        o.localsocket = !abstract;
        o.abstractsocket = abstract;
        o.password = password;
        return o;
    };
    struct reached {
        const char *what;
        mpdserveroptions options;
        std::function<std::string(const mpdserver &)> value, shown;
        const char *mpdport; /* MPD_PORT meanwhile: "" leaves it, "PORT" is the server's */
    } cases[] = {
        {"a socket path", socketoptions(false, false), [](const mpdserver &s) { return s.socketpath(); },
         [](const mpdserver &s) { return s.socketpath(); }, ""},
        {"an abstract socket", socketoptions(true, false), [](const mpdserver &s) { return s.socketpath(); },
         [](const mpdserver &s) { return s.socketpath(); }, ""},
        {"a socket path behind a password", socketoptions(false, true),
         [](const mpdserver &s) { return "secret@" + s.socketpath(); },
         [](const mpdserver &s) { return s.socketpath(); }, ""},
        {"the third word to a socket path", socketoptions(false, true),
         [](const mpdserver &s) { return s.socketpath() + " 0 secret"; },
         [](const mpdserver &s) { return s.socketpath(); }, ""},
        {"port 0", mpdserveroptions(), [](const mpdserver &) { return std::string("127.0.0.1 0"); },
         [](const mpdserver &s) { return "127.0.0.1:" + std::to_string(s.port()); }, "PORT"},
    };
    const char *before = getenv("MPD_PORT");
    std::string saved = before ? before : "";
    for (const reached &c : cases) {
        SCOPED_TRACE(c.what);
        mpdserver server(c.options);
        if (std::string(c.mpdport) == "PORT") setenv("MPD_PORT", std::to_string(server.port()).c_str(), 1);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        bool connected = host.connect(c.value(server));
        if (before)
            setenv("MPD_PORT", saved.c_str(), 1);
        else
            unsetenv("MPD_PORT");
        ASSERT_TRUE(connected);
        EXPECT_EQ(host.texts(), std::vector<std::string>{plugintext("successfully connected to mpd " + c.shown(server))});
        EXPECT_EQ(host.setparam("vol", "23"), 1);
        EXPECT_TRUE(waituntil([&] { return server.mpcline({"volume"}) == "volume: 23%"; })) << host.transcript();
    }
}

/* The player's last word on the connection wins, a connect still being
   made included: the connect is dropped without a word, and each
   "disconnect" taken ends in "disconnected from mpd" unless a later
   word undoes it first.  Typed while the first peer holds its greeting
   (the player's connect under way), or, connected, while the thread is
   held at connlock (the words all pending). */
TEST(connect, theplayerslastwordwins)
{
    struct words {
        const char *what;
        bool connectfirst; /* typed during a connect; otherwise connected first */
        std::vector<const char *> typed; /* "connect" goes to the second peer */
        std::vector<std::string> lines;  /* OTHER stands for the second peer's port */
        bool endsconnected;
    } cases[] = {
        {"disconnect during the connect", true, {"disconnect"}, {"disconnected from mpd"}, false},
        {"disconnect, connect during the connect", true, {"disconnect", "connect"},
         {"disconnected from mpd", "successfully connected to mpd 127.0.0.1:OTHER"}, true},
        {"disconnect, connect, disconnect during the connect", true, {"disconnect", "connect", "disconnect"},
         {"disconnected from mpd"}, false},
        {"disconnect, connect, disconnect while connected", false, {"disconnect", "connect", "disconnect"},
         {"disconnected from mpd"}, false},
        {"disconnect, connect, disconnect, connect while connected", false,
         {"disconnect", "connect", "disconnect", "connect"},
         {"disconnected from mpd", "successfully connected to mpd 127.0.0.1:OTHER"}, true},
    };
    for (const words &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer first;
        scriptedpeer other;
        int gate = c.connectfirst ? first.holdgreeting() : -1;
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        size_t from = 0;
        {
            std::unique_ptr<connlockhold> hold;
            if (c.connectfirst) {
                EXPECT_EQ(host.setparam("connect", first.connectvalue()), 1);
                ASSERT_TRUE(first.waitheld(gate));
            } else {
                ASSERT_TRUE(host.connect(first.connectvalue()));
                ASSERT_TRUE(host.waitrefreshed(50, 0));
                from = host.linecount();
                hold.reset(new connlockhold(host));
            }
            for (const char *word : c.typed) {
                bool isconnect = std::string(word) == "connect";
                EXPECT_EQ(host.setparam(word, isconnect ? other.connectvalue() : ""), 1) << word;
                EXPECT_TRUE(host.calllines().empty()) << word << "\n" << host.transcript();
                EXPECT_EQ(host.getparam("disconnect"), isconnect ? "0" : "1") << word;
                EXPECT_EQ(host.getparam("connect"), "0") << word;
            }
            /* nothing to act on yet, and no second disconnect in a row */
            EXPECT_EQ(host.setparam("play"), 0);
            if (!c.endsconnected) {
                EXPECT_EQ(host.setparam("disconnect"), 0);
            }
        }
        if (c.connectfirst) first.release(gate);
        std::vector<std::string> expected;
        for (std::string l : c.lines) {
            size_t at = l.find("OTHER");
            if (at != std::string::npos) l.replace(at, 5, std::to_string(other.port()));
            expected.push_back(plugintext(l));
        }
        ASSERT_TRUE(host.waitline(expected.back(), from)) << host.transcript();
        /* the first peer's connection closed: a late success dropped */
        EXPECT_TRUE(first.waitfor([](const peerlog &l) { return l.closed == 1; })) << host.transcript();
        std::vector<std::string> texts;
        for (const std::string &t : host.texts(from))
            if (t != plugintext("error: not connected")) texts.push_back(t);
        EXPECT_EQ(texts, expected) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), c.endsconnected ? "1" : "0");
        EXPECT_EQ(host.getparam("disconnect"), c.endsconnected ? "0" : "1");
        EXPECT_EQ(first.log().accepted, 1);
        EXPECT_EQ(other.log().accepted, c.endsconnected ? 1 : 0);
    }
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
