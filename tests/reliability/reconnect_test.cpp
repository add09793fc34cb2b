/* The reconnect setting against a real server that is killed and started
   again on the same port: retries that say nothing, one connection when
   the server is back, and no retry where the player or the server said no.
   The kernel's own table of TCP connections counts what reached the
   server. */
#include "reliabilitycheck.h"
#include "support/mpdserver.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctype.h>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

using namespace testsupport;

namespace {

/* How long a test watches that nothing happens: two and a half retry
   periods of one second.  An observation window, not a synchronisation. */
enum { QUIET_MS = 2500 };

const char LOST[] = "melodeck: disconnected from mpd";
const char CONNECTED[] = "melodeck: successfully connected to mpd";

/* The established TCP connections to 127.0.0.1:port, from /proc/net/tcp,
   seen at the client's end: their socket inodes.  The server's end would
   also count another process's outgoing connection that the kernel gave
   the same local port while the test's server was down. */
std::vector<std::string> connectionsto(int port)
{
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    char remote[16];
    snprintf(remote, sizeof remote, "0100007F:%04X", port);
    std::vector<std::string> inodes;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, from, to, state, queues, timer, retransmits, uid, timeouts, inode;
        fields >> slot >> from >> to >> state >> queues >> timer >> retransmits >> uid >> timeouts >> inode;
        if (to == remote && state == "01") inodes.push_back(inode);
    }
    return inodes;
}

/* The bytes that the server's ends of its established connections on
   port have received and not read yet (the receive queues in
   /proc/net/tcp). */
unsigned long unreadbyserver(int port)
{
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    char local[16];
    snprintf(local, sizeof local, "0100007F:%04X", port);
    unsigned long unread = 0;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, from, to, state, queues;
        fields >> slot >> from >> to >> state >> queues;
        size_t colon = queues.find(':');
        if (from == local && state == "01" && colon != std::string::npos)
            unread += strtoul(queues.c_str() + colon + 1, nullptr, 16);
    }
    return unread;
}

/* Whether process pid ("self" for this one) has the socket of inode open. */
bool holds(const std::string &pid, const std::string &inode)
{
    std::string fds = "/proc/" + pid + "/fd", target = "socket:[" + inode + "]";
    DIR *d = opendir(fds.c_str());
    if (!d) return false;
    bool found = false;
    while (struct dirent *f = readdir(d)) {
        char link[64];
        ssize_t n = readlink((fds + "/" + f->d_name).c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        link[n] = 0;
        if (target == link) found = true;
    }
    closedir(d);
    return found;
}

/* The plug-in's connections to the server: those that this process holds.
   Another process on the machine (a test running beside this one) may
   connect to the port for its own reasons; connectionowners names it. */
int established(int port)
{
    int n = 0;
    for (const std::string &inode : connectionsto(port)) n += holds("self", inode);
    return n;
}

/* Every process that holds a connection to the port, for a failure's
   message: its number and command line. */
std::string connectionowners(int port)
{
    std::ostringstream out;
    for (const std::string &inode : connectionsto(port)) {
        std::string owner = "no process";
        if (DIR *procs = opendir("/proc")) {
            while (struct dirent *p = readdir(procs)) {
                if (!isdigit((unsigned char)p->d_name[0]) || !holds(p->d_name, inode)) continue;
                std::ifstream cmd(std::string("/proc/") + p->d_name + "/cmdline");
                std::string argv((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
                for (char &c : argv)
                    if (!c) c = ' ';
                owner = std::string("pid ") + p->d_name + (p->d_name == std::to_string(getpid()) ? " (this test)" : "") +
                        ": " + argv;
            }
            closedir(procs);
        }
        out << "connection " << inode << " to the server held by " << owner << "\n";
    }
    return out.str();
}

/* Watches QUIET_MS and returns the lines that came meanwhile. */
std::vector<std::string> watch(const testhost &host)
{
    size_t from = host.linecount();
    usleep(QUIET_MS * 1000);
    std::vector<std::string> texts;
    std::vector<consoleline> lines = host.lines();
    for (size_t i = from; i < lines.size(); i++) texts.push_back(lines[i].text);
    return texts;
}

/* Connected and the first refresh done: the five songs are cached. */
bool loaded(testhost &host)
{
    return waituntil([&] { return host.getparam("queue", "length") == "5"; });
}

void connectwithretries(testhost &host, const mpdserver &server)
{
    if (!host.running()) {
        ASSERT_NE(host.init(), nullptr);
    }
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    connecthost(host, server.connectvalue());
    ASSERT_TRUE(loaded(host)) << host.transcript();
}

/* Connected to peer with retries every second, the connection lost at
   the first refresh (the peer closes it at the status, the connect having
   read the first), and the first retry under way:
   accepted, its greeting held at gate.  Released, the gate lets it connect;
   never released, it is a server that accepts and never greets, and the
   attempt waits for the connect's time-out. */
void retryunderway(testhost &host, scriptedpeer &peer, int &gate)
{
    peer.answer("status", scriptedpeer::statusreply(), 1);
    peer.drop("status", 1);
    gate = peer.holdgreeting(2);
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(host.waitline(LOST)) << host.transcript();
    ASSERT_TRUE(peer.waitheld(gate)) << host.transcript();
}

/* The server killed: the two loss lines. */
void killserver(testhost &host, mpdserver &server)
{
    size_t from = host.linecount();
    server.kill9();
    ASSERT_TRUE(host.waitline(LOST, from)) << host.transcript();
    EXPECT_EQ(countlines(host, "melodeck: mpd command error (cmd: ", from), 1) << host.transcript();
}

}

TEST(reconnect, thesetting)
{
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.getparam("reconnect"), "0");
    const struct {
        const char *value;
        const char *stored;
    } cases[] = {
        {"5", "5"}, {"-3", "0"}, {"3600", "3600"}, {"3601", "3600"}, {"99999999999", "3600"},
        {"-99999999999", "0"}, {" 7 s", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("reconnect", c.value), 1);
        EXPECT_EQ(host.linecount(), from);
        EXPECT_EQ(host.getparam("reconnect"), c.stored);
    }
    /* No number at all: refused, the setting kept. */
    for (const char *value : {"abc", "+", "soon"}) {
        SCOPED_TRACE(value);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("reconnect", value), 0);
        ASSERT_EQ(host.linecount(), from + 1);
        EXPECT_EQ(host.lines()[from].text, std::string("melodeck: error: invalid number: ") + value);
        EXPECT_EQ(host.getparam("reconnect"), "7");
    }
    /* An empty value shows it, as "verbose" does. */
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("reconnect", ""), 1);
    ASSERT_EQ(host.linecount(), from + 1);
    EXPECT_EQ(host.lines()[from].text, "melodeck: 7");
    EXPECT_EQ(host.lines()[from].type, melodeck::MSG_ERROR);
    EXPECT_FALSE(host.lines()[from].safe);

    EXPECT_EQ(host.deinit(), 0);
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.getparam("reconnect"), "7");
    EXPECT_EQ(std::string(host.getparams()).find("reconnect"), std::string::npos);
    EXPECT_EQ(host.setparam("reconnect", "0"), 1);
}

TEST(reconnect, connectsagainwhentheserverisback)
{
    mpdserver server;
    testhost host;
    connectwithretries(host, server);
    killserver(host, server);
    EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
    EXPECT_EQ(host.getparam("connect"), "0");
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("play"), 0);
    EXPECT_EQ(host.lines().at(from).text, "melodeck: error: not connected");

    from = host.linecount();
    server.restart();
    ASSERT_TRUE(host.waitline(CONNECTED, from)) << host.transcript();
    EXPECT_TRUE(loaded(host)) << host.transcript();
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(established(server.port()), 1) << connectionowners(server.port());
    EXPECT_EQ(countlines(host, CONNECTED, from), 1);
}

/* A successful retry is a connect like any other: its line, and the first
   refresh announces the song with verbose.  The scripted peer cuts the
   connection at the third status (the connect's and the first refresh's
   come before). */
TEST(reconnect, aretryannouncesthesongasaconnectdoes)
{
    scriptedpeer peer;
    std::string playing = scriptedpeer::statusreply(
        "playlist: 1\nplaylistlength: 1\nstate: play\nsong: 0\nsongid: 1\ntime: 3:60\n");
    peer.answer("status", playing, 2);
    peer.drop("status", 1);
    peer.answer("status", playing);
    peer.answer("currentsong", "file: a.flac\nTitle: Alpha\nTime: 60\nPos: 0\nId: 1\nOK\n");
    peer.answer("playlistinfo", "file: a.flac\nTitle: Alpha\nTime: 60\nPos: 0\nId: 1\nOK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    ASSERT_EQ(host.setparam("verbose", "1"), 1);
    ASSERT_EQ(host.setparam("cpfmt", "now %T"), 1);
    connecthost(host, peer.connectvalue());
    /* Connected, announced, lost, connected again, announced again. */
    ASSERT_TRUE(waituntil([&] { return countlines(host, "melodeck: now Alpha") == 2; })) << host.transcript();
    std::vector<std::string> texts = host.texts();
    std::vector<std::string> kinds;
    for (const std::string &t : texts) {
        if (t.rfind(CONNECTED, 0) == 0) kinds.push_back("connected");
        if (t == LOST) kinds.push_back("lost");
        if (t == "melodeck: now Alpha") kinds.push_back("announced");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"connected", "announced", "lost", "connected", "announced"}))
        << host.transcript();
    EXPECT_EQ(peer.log().accepted, 2);
}

/* The player's own connect fails because nothing listens: its one line,
   then the retries take over, quietly. */
TEST(reconnect, aconnectwhiletheserverisdowntriesagain)
{
    mpdserver server;
    server.kill9();
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("connect", server.connectvalue().c_str()), 1);
    std::string failed = "melodeck: connection to mpd 127.0.0.1:" + std::to_string(server.port()) + " failed (";
    ASSERT_TRUE(host.waitline(failed, from)) << host.transcript();
    EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
    EXPECT_EQ(countlines(host, failed, from), 1);

    server.restart();
    ASSERT_TRUE(host.waitline(CONNECTED, from)) << host.transcript();
    EXPECT_TRUE(loaded(host)) << host.transcript();
    EXPECT_EQ(established(server.port()), 1) << connectionowners(server.port());
}

/* While a retry waits for a server that does not greet, the player sees
   a plug-in that is not connected, and a connect the player types is taken
   at once: it runs as soon as the attempt has ended, whether that ends in
   the connect's time-out or in a late success, which is dropped without a
   word.  No retry follows. */
TEST(reconnect, theplayersconnectwinsoveraretryunderway)
{
    for (bool greetslate : {false, true}) {
        SCOPED_TRACE(greetslate ? "the attempt connects late" : "the attempt times out");
        scriptedpeer lost;
        scriptedpeer good;
        testhost host;
        int gate;
        retryunderway(host, lost, gate);
        EXPECT_EQ(host.getparam("connect"), "0");
        EXPECT_EQ(host.getparam("disconnect"), "1");
        size_t from = host.linecount();
        std::chrono::steady_clock::time_point typed = std::chrono::steady_clock::now();
        EXPECT_EQ(host.setparam("connect", good.connectvalue()), 1);
        EXPECT_TRUE(host.calllines().empty()) << host.transcript();
        EXPECT_EQ(host.setparam("play"), 0); /* not connected yet */
        if (greetslate) lost.release(gate);
        std::string connected = std::string(CONNECTED) + " 127.0.0.1:" + std::to_string(good.port());
        ASSERT_TRUE(host.waitline(connected, from)) << host.transcript();
        /* the attempt ends at the latest with the connect's 5 s time-out */
        EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(5000 + 1000));
        EXPECT_EQ(host.getparam("connect"), "1");
        EXPECT_TRUE(lost.waitfor([](const peerlog &l) { return l.closed == 2; })) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        std::vector<std::string> expected = {"melodeck: error: not connected", connected};
        EXPECT_EQ(host.texts(from), expected) << host.transcript();
        EXPECT_EQ(lost.log().accepted, 2);
        EXPECT_EQ(good.log().accepted, 1);
    }
}

/* "disconnect" during an attempt ends the retries: taken at once, and
   "disconnected from mpd" once the attempt has ended, its own result
   dropped; no further attempt. */
TEST(reconnect, disconnectduringanattemptendstheretries)
{
    for (bool greetslate : {false, true}) {
        SCOPED_TRACE(greetslate ? "the attempt connects late" : "the attempt times out");
        scriptedpeer lost;
        testhost host;
        int gate;
        retryunderway(host, lost, gate);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("disconnect"), 1);
        EXPECT_TRUE(host.calllines().empty()) << host.transcript();
        EXPECT_EQ(host.setparam("disconnect"), 0); /* one is under way */
        if (greetslate) lost.release(gate);
        ASSERT_TRUE(host.waitline(LOST, from)) << host.transcript();
        EXPECT_TRUE(lost.waitfor([](const peerlog &l) { return l.closed == 2; })) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        std::vector<std::string> expected = {"melodeck: error: not connected", LOST};
        EXPECT_EQ(host.texts(from), expected) << host.transcript();
        EXPECT_EQ(lost.log().accepted, 2);
        EXPECT_EQ(host.getparam("disconnect"), "1");
        EXPECT_EQ(host.getparam("connect"), "0");
    }
}

/* The player's "disconnect" cuts the connection under a request that
   fails first, or would: the failure is that disconnect's, with its line
   alone and no retry.  The peer fails the request in flight once the
   disconnect is pending (the end of idle mode, a refresh), or has failed
   a command queued before the disconnect just as the disconnect comes. */
TEST(reconnect, apendingdisconnectisfinalwhentheconnectionbreaksfirst)
{
    const char BOGUS[] = "no colon here\n";
    struct breaking {
        const char *what;
        std::string error; /* the failed request's code */
    } cases[] = {{"leaving idle mode", "17"}, {"a command before it", "7"}, {"a refresh", "17"}};
    for (const breaking &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        connecthost(host, peer.connectvalue());
        ASSERT_TRUE(host.waitrefreshed(50, 0));
        size_t from = host.linecount();
        if (c.error == "7") {
            /* both queued before the thread takes the next: it stops at
               connlock once the next has failed */
            peer.drop("next", 1);
            connlockhold hold(host);
            EXPECT_EQ(host.setparam("next"), 1);
            EXPECT_EQ(host.setparam("disconnect"), 1);
        } else {
            int gate = peer.hold(std::string(c.what) == "a refresh" ? "status" : "noidle", BOGUS);
            ASSERT_TRUE(peer.waitheld(gate)); /* the idle second's end */
            EXPECT_EQ(host.setparam("disconnect"), 1);
            peer.release(gate);
        }
        ASSERT_TRUE(host.waitline(LOST, from)) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.texts(from), std::vector<std::string>{LOST}) << host.transcript();
        EXPECT_EQ(peer.log().accepted, 1);
        EXPECT_EQ(host.getparam("disconnect"), "1");
    }
}

/* The same against a real server stopped with SIGSTOP while connected.
   A "disconnect" alone closes the connection as it waits in idle mode, no
   request made; one queued behind a "next", or typed while the next waits
   for its answer, cuts the next short, which ends as the disconnect (not
   at the connection's 5 s time-out, with an error line).  Once the server
   runs again, nothing connects to it either way. */
TEST(reconnect, adisconnecttypedwhiletheserverisstoppedisfinal)
{
    enum when { ALONE, QUEUED, INFLIGHT };
    struct stopped {
        const char *what;
        when at;
    } cases[] = {
        {"the disconnect alone", ALONE},
        {"behind a next", QUEUED},
        {"while a next waits for its answer", INFLIGHT},
    };
    for (const stopped &c : cases) {
        SCOPED_TRACE(c.what);
        mpdserver server;
        testhost host;
        connectwithretries(host, server);
        size_t from = host.linecount();
        server.suspend();
        if (c.at == QUEUED) {
            /* both queued before the next is sent */
            connlockhold hold(host);
            EXPECT_EQ(host.setparam("next"), 1);
            EXPECT_EQ(host.setparam("disconnect"), 1);
        } else if (c.at == INFLIGHT) {
            EXPECT_EQ(host.setparam("next"), 1);
            /* the next (behind the noidle) waits unread at the stopped
               server */
            EXPECT_TRUE(waituntil([&] { return unreadbyserver(server.port()) > 0; }));
            EXPECT_EQ(host.setparam("disconnect"), 1);
        } else {
            EXPECT_EQ(host.setparam("disconnect"), 1);
        }
        ASSERT_TRUE(host.waitline(LOST, from)) << host.transcript();
        server.resume();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.texts(from), std::vector<std::string>{LOST}) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), "0");
        EXPECT_EQ(host.getparam("disconnect"), "1");
        EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
    }
}

/* The volume that "mute" stored for unmuting outlives a lost connection:
   after the retry, "mute" restores it on the same server, still muted;
   a connect to another server starts without one. */
TEST(reconnect, muteafterareconnectrestoresthevolume)
{
    scriptedpeer peer;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    connecthost(host, peer.connectvalue());
    ASSERT_TRUE(host.waitrefreshed(50, 0));
    size_t sent = peer.received().size();
    EXPECT_EQ(host.setparam("mute"), 1);
    ASSERT_TRUE(peer.waitreceived("setvol \"0\"", sent));
    /* from now on the server says muted, and the connection goes at the
       next end of idle mode */
    peer.answer("status", scriptedpeer::statusreply("volume: 0\n"));
    peer.drop("noidle", 1);
    ASSERT_TRUE(waituntil([&] { return countlines(host, CONNECTED) == 2; })) << host.transcript();
    sent = peer.received().size();
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(peer.waitreceived("setvol \"50\"", sent)) << host.transcript();

    scriptedpeer other;
    other.answer("status", scriptedpeer::statusreply("volume: 0\n"));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("disconnect"), 1);
    ASSERT_TRUE(host.waitline(LOST, from));
    connecthost(host, other.connectvalue());
    EXPECT_EQ(host.setparam("mute"), 1);
    EXPECT_TRUE(other.waitreceived("setvol \"0\"")) << host.transcript();
}

/* Where the retries end: the setting turned off while they wait, the
   player's own disconnect, and a password the server refuses. */
TEST(reconnect, nomoreretriesoncetoldno)
{
    {
        SCOPED_TRACE("turned off while waiting");
        mpdserver server;
        testhost host;
        connectwithretries(host, server);
        killserver(host, server);
        EXPECT_EQ(host.setparam("reconnect", "0"), 1);
        server.restart();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.getparam("connect"), "0");
        EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
    }
    {
        SCOPED_TRACE("the player's disconnect");
        mpdserver server;
        testhost host;
        connectwithretries(host, server);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("disconnect"), 1);
        ASSERT_TRUE(host.waitline(LOST, from));
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
    }
    /* A wrong password, and none, which the server answers by refusing
       the status the connect asks for. */
    const struct {
        const char *what, *password, *reason;
    } refusals[] = {{"a refused password", " wrong", "incorrect password"},
                    {"the status refused to a client without the password", "",
                     "you don't have permission for \"status\""}};
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        mpdserveroptions options;
        options.password = true;
        mpdserver server(options);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        std::string address = "127.0.0.1:" + std::to_string(server.port());
        ASSERT_EQ(host.setparam("connect", "127.0.0.1 " + std::to_string(server.port()) + r.password), 1);
        std::string failed = "melodeck: connection to mpd " + address + " failed (" + r.reason + ")";
        ASSERT_TRUE(host.waitline(failed)) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.texts(), std::vector<std::string>{failed});
        EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
    }
    {
        SCOPED_TRACE("a refused password written in front of the host");
        scriptedpeer peer;
        peer.answer("password", "ACK [3@0] {password} incorrect password\n");
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        ASSERT_EQ(host.setparam("connect", "wrong@" + peer.connectvalue()), 1);
        ASSERT_TRUE(host.waitline("failed (incorrect password)")) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(countlines(host, "failed ("), 1);
        EXPECT_EQ(peer.received(), std::vector<std::string>{"password \"wrong\""});
        EXPECT_EQ(peer.log().accepted, 1);
    }
    {
        SCOPED_TRACE("the player's disconnect between retries");
        mpdserver server;
        testhost host;
        connectwithretries(host, server);
        killserver(host, server);
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam("disconnect"), 1);
        EXPECT_TRUE(host.calllines().empty()) << host.transcript();
        ASSERT_TRUE(host.waitline(LOST, from)) << host.transcript();
        server.restart();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.texts(from), std::vector<std::string>{LOST});
        EXPECT_EQ(host.getparam("disconnect"), "1");
        EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
    }
}

/* The server restarted with the password the plug-in connected with
   gone: the retry is refused, and says so once, with the server's reason
   and that the retries end; none follows.  mpc keeps the other password,
   which stays. */
TEST(reconnect, aretryrefusedsayswhyandstops)
{
    mpdserveroptions options;
    options.password = true;
    options.readpassword = "listener";
    mpdserver server(options);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("reconnect", "1"), 1);
    std::string address = "127.0.0.1:" + std::to_string(server.port());
    connecthost(host, "127.0.0.1 " + std::to_string(server.port()) + " listener");
    killserver(host, server);
    {
        std::string path = server.folder() + "/mpd.conf";
        std::ifstream in(path);
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kept, line;
        std::istringstream lines(config);
        while (std::getline(lines, line))
            if (line.find("listener") == std::string::npos) kept += line + "\n";
        ASSERT_NE(kept, config);
        std::ofstream(path) << kept;
    }
    size_t from = host.linecount();
    server.restart();
    const std::string failed = "melodeck: connection to mpd " + address + " failed (incorrect password)";
    ASSERT_TRUE(host.waitline("reconnect stopped", from)) << host.transcript();
    EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
    EXPECT_EQ(host.texts(from), (std::vector<std::string>{failed, "melodeck: reconnect stopped"}));
    EXPECT_EQ(host.getparam("connect"), "0");
    EXPECT_EQ(host.getparam("disconnect"), "1");
    EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
}

/* What the connect's status read meets decides what follows, for the
   player's connect and for a retry's: a refusal for want of permission is
   a refused password (its line, for a retry too, which adds that the
   retries end, and no retry after it); a connection closed there is a
   server not reached, tried again, quietly for a retry. */
TEST(reconnect, theconnectsstatusreaddecideswhatfollows)
{
    const char PERMISSION[] = "ACK [4@0] {status} you don't have permission for \"status\"\n";
    struct outcome {
        const char *what;
        bool retryfirst; /* a first connection, lost, so that a retry meets it */
        bool refused;
        std::vector<std::string> lines; /* PEER stands for the peer's port */
        int accepted;
    } cases[] = {
        {"the player's connect refused", false, true,
         {"connection to mpd 127.0.0.1:PEER failed (you don't have permission for \"status\")"}, 1},
        {"the player's connect cut", false, false,
         {"connection to mpd 127.0.0.1:PEER failed (Connection closed by the server)",
          "successfully connected to mpd 127.0.0.1:PEER"},
         2},
        {"a retry refused", true, true,
         {"successfully connected to mpd 127.0.0.1:PEER", "mpd command error (cmd: 17) (Connection closed by the server)",
          "disconnected from mpd",
          "connection to mpd 127.0.0.1:PEER failed (you don't have permission for \"status\")", "reconnect stopped"},
         2},
        {"a retry cut", true, false,
         {"successfully connected to mpd 127.0.0.1:PEER", "mpd command error (cmd: 17) (Connection closed by the server)",
          "disconnected from mpd", "successfully connected to mpd 127.0.0.1:PEER"},
         3},
    };
    for (const outcome &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedpeer peer;
        if (c.retryfirst) {
            peer.answer("status", scriptedpeer::statusreply(), 1); /* the connect's */
            peer.drop("status", 1);                                /* the first refresh's */
        }
        if (c.refused)
            peer.answer("status", PERMISSION, 1);
        else
            peer.drop("status", 1);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        ASSERT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        std::vector<std::string> expected;
        for (std::string l : c.lines) {
            size_t at = l.find("PEER");
            if (at != std::string::npos) l.replace(at, 4, std::to_string(peer.port()));
            expected.push_back(plugintext(l));
        }
        ASSERT_TRUE(waituntil([&] { return host.linecount() >= expected.size(); })) << host.transcript();
        ASSERT_TRUE(peer.waitfor([&](const peerlog &l) { return l.accepted == c.accepted; })) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.texts(), expected) << host.transcript();
        EXPECT_EQ(peer.log().accepted, c.accepted);
        EXPECT_EQ(host.getparam("connect"), c.refused ? "0" : "1");
    }
}

/* A "disconnect" typed while the player's own connect waits for a server
   that does not greet is final: taken at once, the connect's end (the
   time-out, which would start the retries, or a late greeting, which
   would connect) dropped without a word, "disconnected from mpd", and
   nothing after it. */
TEST(reconnect, adisconnectduringtheplayersconnectisfinal)
{
    for (bool greetslate : {false, true}) {
        SCOPED_TRACE(greetslate ? "the connect succeeds late" : "the connect times out");
        scriptedpeer peer;
        int gate = peer.holdgreeting();
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_EQ(host.setparam("reconnect", "1"), 1);
        ASSERT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        ASSERT_TRUE(peer.waitheld(gate));
        EXPECT_EQ(host.setparam("disconnect"), 1);
        EXPECT_TRUE(host.calllines().empty()) << host.transcript();
        EXPECT_EQ(host.getparam("disconnect"), "1");
        if (greetslate) peer.release(gate);
        ASSERT_TRUE(host.waitline(LOST)) << host.transcript();
        EXPECT_TRUE(peer.waitfor([](const peerlog &l) { return l.closed == 1; })) << host.transcript();
        EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
        EXPECT_EQ(host.texts(), std::vector<std::string>{LOST});
        EXPECT_EQ(peer.log().accepted, 1);
        EXPECT_EQ(host.getparam("disconnect"), "1");
        EXPECT_EQ(host.getparam("connect"), "0");
    }
}

/* The same against a real server stopped with SIGSTOP: the kernel takes
   the connection, the greeting waits; once the server runs again, nothing
   connects to it. */
TEST(reconnect, adisconnectduringaconnecttoastoppedserverisfinal)
{
    mpdserver server;
    server.suspend();
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_EQ(host.setparam("connect", server.connectvalue()), 1);
    EXPECT_EQ(host.setparam("disconnect"), 1);
    EXPECT_EQ(host.getparam("disconnect"), "1");
    server.resume();
    ASSERT_TRUE(host.waitline(LOST)) << host.transcript();
    EXPECT_EQ(watch(host), std::vector<std::string>{}) << host.transcript();
    EXPECT_EQ(host.texts(), std::vector<std::string>{LOST});
    EXPECT_EQ(host.getparam("connect"), "0");
    EXPECT_EQ(established(server.port()), 0) << connectionowners(server.port());
}

/* A hundred kills and restarts (ten under a sanitizer, whose allocator
   says nothing of the heap anyway): connected at the end, the heap in use
   over the last ten cycles within 16 KiB of the first ten. */
TEST(reconnect, ahundredkillsandrestarts)
{
    const char *n = getenv("MELODECK_SOAK_RESTARTS");
    int cycles = n ? atoi(n) : sanitized() ? 10 : 100;
    mpdserver server;
    testhost host;
    connectwithretries(host, server);
    size_t first = 0, last = 0;
    for (int i = 0; i < cycles; i++) {
        SCOPED_TRACE(i);
        killserver(host, server);
        size_t from = host.linecount();
        server.restart();
        ASSERT_TRUE(host.waitline(CONNECTED, from)) << host.transcript();
        ASSERT_TRUE(loaded(host)) << host.transcript();
        host.clearlines();
        if (i < 10) first += heapinuse();
        if (i >= cycles - 10) last += heapinuse();
    }
    EXPECT_EQ(established(server.port()), 1) << connectionowners(server.port());
    if (!sanitized() && cycles >= 20) {
        long growth = ((long)last - (long)first) / 10;
        EXPECT_LT(growth, 16 * 1024) << "heap grew by " << growth << " bytes";
        RecordProperty("heapgrowth", std::to_string(growth));
    }
}
