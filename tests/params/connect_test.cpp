/* "connect": the value's blank-separated host, port and password, checked
   by where the plug-in went (the outcome line names the host and port it
   used) and by what the server then did for it. */
#include "paramhost.h"

#include "support/refusingport.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

using namespace paramtest;
using testsupport::mpdserveroptions;
using testsupport::refusingport;

namespace {

mpdserveroptions withpassword()
{
    mpdserveroptions o;
    o.password = true;
    return o;
}

class connectparsing : public paramhost {
protected:
    explicit connectparsing(const mpdserveroptions &options = mpdserveroptions()) : paramhost(options) {}

    /* "connect" accepted without a reply of its own; then the first line
       the processing thread printed about the server. */
    std::string outcome(const std::string &value)
    {
        size_t from = host.linecount();
        setoutcome r = set("connect", value);
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.lines.empty());
        if (!host.waitline(" mpd ", from)) return "(no outcome)";
        std::vector<testsupport::consoleline> all = host.lines();
        for (size_t i = from; i < all.size(); i++)
            if (all[i].text.find(" mpd ") != std::string::npos) return all[i].text;
        return "";
    }

    std::string port() const { return std::to_string(server.port()); }

    /* The plug-in drives this server: a play reaches it. */
    void drivesserver()
    {
        ASSERT_TRUE(waitanswer("connect", "", "1")) << host.transcript();
        ASSERT_EQ(host.setparam("play", "2"), 1);
        EXPECT_TRUE(waituntil([&] { return mpcstate(server) == "playing" && mpcposition(server) == 2; }))
            << host.transcript();
    }
};

class connectwithpassword : public connectparsing {
protected:
    connectwithpassword() : connectparsing(withpassword()) {}
};

/* Nothing may listen on 6600 here, or something may: either way the line
   names the default address. */
bool defaultaddress(const std::string &line)
{
    return line == "melodeck: successfully connected to mpd 127.0.0.1:6600" ||
           line.rfind("melodeck: connection to mpd 127.0.0.1:6600 failed (", 0) == 0;
}

}

TEST_F(connectparsing, noneorblanksusethedefaults)
{
    for (const char *value : {"", " ", "     "}) {
        std::string line = outcome(value);
        EXPECT_TRUE(defaultaddress(line)) << "'" << value << "': " << line;
        if (answer("connect") == "1") disconnect();
        EXPECT_TRUE(waituntil([&] { return get("disconnect").answer == "1"; }));
    }
}

TEST_F(connectparsing, onetokenisthehost)
{
    for (const char *value : {"127.0.0.1", "  127.0.0.1  "}) {
        std::string line = outcome(value);
        EXPECT_TRUE(defaultaddress(line)) << "'" << value << "': " << line;
        if (answer("connect") == "1") disconnect();
        EXPECT_TRUE(waituntil([&] { return get("disconnect").answer == "1"; }));
    }
}

TEST_F(connectparsing, twotokensarehostandport)
{
    EXPECT_EQ(outcome("127.0.0.1 " + port()), "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

TEST_F(connectparsing, runsofblanksseparateonce)
{
    EXPECT_EQ(outcome("   127.0.0.1    " + port() + "   "),
              "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

/* The port is the leading number of its token, the rest ignored. */
TEST_F(connectparsing, textafterthedigitsisignored)
{
    EXPECT_EQ(outcome("127.0.0.1 " + port() + "xyz"), "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

/* A port with no digits at all, or outside 0-65535 (below), is refused:
   nothing is queued, nothing changes, and the next connect is the first to
   reach a server.  Were it read as 0, the client library would take
   MPD_PORT, pointed here at a port that refuses, and print its failure
   first. */
TEST_F(connectparsing, nonnumericportisrefused)
{
    refusingport refusing;
    const char *before = getenv("MPD_PORT");
    std::string saved = before ? before : "";
    setenv("MPD_PORT", std::to_string(refusing.port()).c_str(), 1);
    size_t from = host.linecount();
    for (const char *value : {"127.0.0.1 abc", "127.0.0.1 - secret", "127.0.0.1 :6600", "127.0.0.1 70000x secret"}) {
        setoutcome r = set("connect", value);
        EXPECT_EQ(r.result, 0) << value;
        std::string token = std::string(value).substr(10);
        token = token.substr(0, token.find(' '));
        EXPECT_EQ(r.lines, std::vector<printed>{reply("error: invalid number: " + token)}) << value;
        EXPECT_EQ(answer("disconnect"), "1") << value;
    }
    std::string line = outcome("127.0.0.1 " + port());
    if (before)
        setenv("MPD_PORT", saved.c_str(), 1);
    else
        unsetenv("MPD_PORT");
    EXPECT_EQ(line, "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    std::vector<testsupport::consoleline> all = host.lines();
    for (size_t i = from; i < all.size(); i++)
        if (all[i].text.find(" mpd ") != std::string::npos) {
            EXPECT_EQ(all[i].text, line) << host.transcript();
            break;
        }
    drivesserver();
}

/* A port outside 0-65535 names no TCP port: refused as a value that is no
   number is, also past the int range, alike in every build (not as what
   is left of it in a 32-bit long), nothing queued and the plug-in still
   disconnected; the highest port is a port. */
TEST_F(connectparsing, portsoutsidethetcprangearerefused)
{
    for (const char *token : {"65536", "99999", "4294967296", "4294967297", "99999999999999999999", "-4294967296",
                              "-1", "-65535"}) {
        setoutcome r = set("connect", std::string("127.0.0.1 ") + token);
        EXPECT_EQ(r.result, 0) << token;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(std::string("error: invalid number: ") + token)}) << token;
        EXPECT_EQ(answer("disconnect"), "1") << token;
    }
    std::string line = outcome("127.0.0.1 65535");
    EXPECT_EQ(line.rfind("melodeck: connection to mpd 127.0.0.1:65535 failed (", 0), 0u) << line;
}

TEST_F(connectwithpassword, thethirdtokenisthepassword)
{
    EXPECT_EQ(outcome("127.0.0.1 " + port() + " secret"), "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

TEST_F(connectwithpassword, awrongpasswordisrefused)
{
    std::string line = outcome("127.0.0.1 " + port() + " wrong");
    EXPECT_EQ(line.rfind("melodeck: connection to mpd 127.0.0.1:" + port() + " failed (", 0), 0u) << line;
    EXPECT_NE(line.find("password"), std::string::npos) << line;
    EXPECT_EQ(answer("disconnect"), "1");
}

/* With two tokens no password is sent: this server lets the client in
   and then refuses it everything, the status first, so the connect
   fails. */
TEST_F(connectwithpassword, twotokenssendnopassword)
{
    EXPECT_EQ(outcome("127.0.0.1 " + port()),
              "melodeck: connection to mpd 127.0.0.1:" + port() + " failed (you don't have permission for \"status\")");
    EXPECT_TRUE(waituntil([&] { return get("disconnect").answer == "1"; }));
}

TEST_F(connectwithpassword, tokensafterthethirdareignored)
{
    EXPECT_EQ(outcome("127.0.0.1 " + port() + " secret 6600 other"),
              "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

TEST_F(connectwithpassword, athousandtokens)
{
    std::string value = "127.0.0.1 " + port() + " secret";
    for (int i = 4; i <= 1000; i++) value += " t" + std::to_string(i);
    EXPECT_EQ(outcome(value), "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

/* The password is cut like every setting, and refused as any wrong one. */
TEST_F(connectwithpassword, aten_thousandbytepassword)
{
    std::string line = outcome("127.0.0.1 " + port() + " " + std::string(10000, 'p'));
    EXPECT_EQ(line.rfind("melodeck: connection to mpd 127.0.0.1:" + port() + " failed (", 0), 0u) << line;
    EXPECT_EQ(answer("disconnect"), "1");
    EXPECT_EQ(outcome(server.connectvalue()), "melodeck: successfully connected to mpd 127.0.0.1:" + port());
    drivesserver();
}

/* host holds 259 bytes: a host, or a password written in front of it,
   that does not fit is refused whole, and nothing is cut so that the
   password would show where the host was.  One that fits to the byte
   connects, the password sent and never shown. */
TEST(connecthost, longerthanhostholdsisrefused)
{
    testsupport::scriptedpeer peer;
    std::string port = std::to_string(peer.port());
    struct hostcase {
        std::string value;
        bool accepted;
    } cases[] = {
        {std::string(250, 'S') + "@127.0.0.1 " + port, false},      /* 260 bytes before the blank */
        {std::string(1000, 'S') + "@127.0.0.1 " + port, false},
        {std::string(260, 'h') + " " + port, false},
        {"127.0.0.1 " + port + " " + std::string(300, 'p'), true}, /* a password token is cut, as before */
        {std::string(249, 'S') + "@127.0.0.1 " + port, true},      /* 259 bytes */
    };
    testsupport::testhost host;
    ASSERT_NE(host.init(), nullptr);
    for (const hostcase &c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20) + "... (" + std::to_string(c.value.size()) + " bytes)");
        size_t from = host.linecount();
        size_t sent = peer.received().size();
        EXPECT_EQ(host.setparam("connect", c.value), c.accepted ? 1 : 0);
        if (!c.accepted) {
            std::vector<testsupport::consoleline> reply = host.calllines();
            ASSERT_EQ(reply.size(), 1u);
            EXPECT_EQ(reply[0].text, "melodeck: error: host too long");
            EXPECT_EQ(reply[0].type, melodeck::MSG_ERROR);
            EXPECT_EQ(host.getparam("disconnect"), "1");
            continue;
        }
        EXPECT_TRUE(host.calllines().empty());
        std::string connected = "melodeck: successfully connected to mpd 127.0.0.1:" + port;
        ASSERT_TRUE(host.waitline(connected, from)) << host.transcript();
        EXPECT_EQ(host.texts(from), std::vector<std::string>{connected});
        std::vector<std::string> received = peer.received();
        ASSERT_GT(received.size(), sent);
        if (c.value[0] == 'S')
            EXPECT_EQ(received[sent], "password \"" + std::string(249, 'S') + "\"");
        else
            EXPECT_EQ(received[sent], "password \"" + std::string(259, 'p') + "\"");
        ASSERT_EQ(host.setparam("disconnect"), 1);
        ASSERT_TRUE(host.waitline("melodeck: disconnected from mpd", from)) << host.transcript();
        ASSERT_TRUE(peer.waitfor([&](const testsupport::peerlog &l) { return l.closed == l.accepted; }));
    }
    /* the refused ones never reached the peer */
    EXPECT_EQ(peer.log().accepted, 2);
}

/* While the connect is under way a second one is refused, and the player
   requests with it. */
TEST(connectpending, refusedwhileconnecting)
{
    testsupport::scriptedpeer peer;
    int gate = peer.hold("password");
    testsupport::testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("connect", (peer.connectvalue() + " pw").c_str()), 1);
    ASSERT_TRUE(peer.waitheld(gate));

    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 0);
    EXPECT_EQ(host.setparam("play", ""), 0);
    EXPECT_EQ(host.getparam("connect"), "0");
    EXPECT_EQ(host.getparam("disconnect"), "0");
    std::vector<testsupport::consoleline> lines = host.lines();
    ASSERT_EQ(lines.size(), from + 2);
    EXPECT_EQ(lines[from].text, "melodeck: error: already connecting ...");
    EXPECT_EQ(lines[from].type, melodeck::MSG_ERROR);
    EXPECT_FALSE(lines[from].safe);
    EXPECT_EQ(lines[from + 1].text, "melodeck: error: not connected");

    peer.release(gate);
    EXPECT_TRUE(host.waitline("successfully connected to mpd 127.0.0.1:" + std::to_string(peer.port())));
    EXPECT_EQ(peer.log().accepted, 1);
}
