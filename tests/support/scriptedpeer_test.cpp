/* The scripted peer as libmpdclient sees it: the greeting, the default and
   scripted answers, a dropped connection and the next one, hangs, holds,
   freezes and command lists; answers made for their line, of any size,
   dripped, cut short or followed by a peer that reads no more, seen raw. */
#include "scriptedpeer.h"

#include "deadline.h"

#include <gtest/gtest.h>
#include <mpd/client.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testsupport::peeranswer;
using testsupport::peerlog;
using testsupport::scriptedpeer;

namespace {

/* libmpdclient waits whole seconds: a shorter time-out does not wait at all. */
enum { CLIENT_TIMEOUT_MS = 5000, SHORT_TIMEOUT_MS = 1000 };

// Owns one connection for its scope. mpd_connection_new reads the greeting before it returns, so a
// missing or bad greeting is already in error() when the constructor ends, and a test has to look
// there before it trusts the connection.
struct client {
    mpd_connection *conn;
    client(const scriptedpeer &peer, unsigned timeout = CLIENT_TIMEOUT_MS)
        : conn(mpd_connection_new("127.0.0.1", peer.port(), timeout))
    {
    }
    // Freeing the connection closes its socket, so the end of a client's scope is a disconnect for
    // the peer.
    ~client() { mpd_connection_free(conn); }
    mpd_error error() const { return mpd_connection_get_error(conn); }
    std::string message() const { return mpd_connection_get_error_message(conn); }
};

}

TEST(scriptedpeer, greetsandanswersbydefault)
{
    scriptedpeer peer;
    client c(peer);
    ASSERT_EQ(c.error(), MPD_ERROR_SUCCESS) << c.message();
    // The version is an array of major, minor and patch: for a greeting of the form 0.23.x, index
    // 1 is 23.
    EXPECT_EQ(mpd_connection_get_server_version(c.conn)[1], 23u);

    mpd_status *status = mpd_run_status(c.conn);
    ASSERT_NE(status, nullptr) << c.message();
    EXPECT_EQ(mpd_status_get_state(status), MPD_STATE_STOP);
    EXPECT_EQ(mpd_status_get_queue_length(status), 0u);
    EXPECT_EQ(mpd_status_get_queue_version(status), 1u);
    EXPECT_EQ(mpd_status_get_volume(status), 50);
    mpd_status_free(status);
    // Null means either no song or a failed call; the check that the error is still
    // MPD_ERROR_SUCCESS further down tells the two apart.
    EXPECT_EQ(mpd_run_current_song(c.conn), nullptr);
    EXPECT_TRUE(mpd_run_password(c.conn, "x"));
    EXPECT_EQ(c.error(), MPD_ERROR_SUCCESS);
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"status", "currentsong", "password \"x\""}));
}

TEST(scriptedpeer, rulesmatchwholewordsinorderandforsomanytimes)
{
    scriptedpeer peer;
    peer.answer("play", "ACK [5@0] {play} some error\n", 1);
    peer.answer("status", scriptedpeer::statusreply("state: play\nsongid: 7\n"));
    client c(peer);

    EXPECT_FALSE(mpd_run_play(c.conn));
    EXPECT_EQ(c.error(), MPD_ERROR_SERVER);
    EXPECT_EQ(c.message(), "some error");
    // A server error leaves the connection intact, but libmpdclient refuses further commands until
    // it is cleared. Clearing returns false for an error that ended the connection.
    ASSERT_TRUE(mpd_connection_clear_error(c.conn));
    EXPECT_TRUE(mpd_run_play(c.conn)) << "the rule was for once";
    /* "play" is not "playlistinfo": the default answer, no song. */
    EXPECT_EQ(mpd_run_get_queue_song_pos(c.conn, 0), nullptr);
    EXPECT_EQ(c.error(), MPD_ERROR_SUCCESS);

    mpd_status *status = mpd_run_status(c.conn);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(mpd_status_get_state(status), MPD_STATE_PLAY);
    EXPECT_EQ(mpd_status_get_song_id(status), 7);
    mpd_status_free(status);
}

TEST(scriptedpeer, dropclosesandthenextconnectionisserved)
{
    scriptedpeer peer;
    peer.drop("status", 1);
    {
        client c(peer);
        EXPECT_EQ(mpd_run_status(c.conn), nullptr);
        EXPECT_EQ(c.error(), MPD_ERROR_CLOSED);
    }
    // A closed connection cannot be recovered by clearing its error, so the second attempt needs a
    // new client.
    client again(peer);
    mpd_status *status = mpd_run_status(again.conn);
    EXPECT_NE(status, nullptr) << again.message();
    if (status) mpd_status_free(status);
    // The second client is still open here, so two connections are accepted but only the first is
    // closed.
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.accepted == 2 && log.closed == 1; }));
}

TEST(scriptedpeer, hangandnogreetingleavetheclienttoitstimeout)
{
    scriptedpeer peer;
    peer.hang("next");
    // The greeting does arrive here, so the constructor succeeds and the whole time-out is spent
    // waiting for the answer to "next".
    client c(peer, SHORT_TIMEOUT_MS);
    EXPECT_FALSE(mpd_run_next(c.conn));
    EXPECT_EQ(c.error(), MPD_ERROR_TIMEOUT);

    scriptedpeer silent("");
    // The constructor itself waits for the greeting, so the time-out is already recorded when it
    // returns and no command is needed.
    client d(silent, SHORT_TIMEOUT_MS);
    EXPECT_EQ(d.error(), MPD_ERROR_TIMEOUT);

    scriptedpeer older("OK MPD 0.21.4\n");
    client e(older);
    EXPECT_EQ(mpd_connection_get_server_version(e.conn)[1], 21u);
}

TEST(scriptedpeer, holdkeepstheanswerbackuntilreleased)
{
    scriptedpeer peer;
    int gate = peer.hold("next", "ACK [2@0] {next} held\n");
    client c(peer);
    bool ok = true;
    // mpd_run_next blocks until the answer comes, so it needs a thread of its own. ok starts as
    // true, so false after the join can only come from the call. The test thread leaves c and ok
    // alone until then, which is why they need no lock.
    std::thread asker([&] { ok = mpd_run_next(c.conn); });
    EXPECT_TRUE(peer.waitheld(gate));
    peer.release(gate);
    asker.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(c.message(), "held");
}

TEST(scriptedpeer, aheldgreetingcomesoncereleasedandendswhentheclientgivesup)
{
    scriptedpeer peer;
    // The argument counts connections from 1: the first client is greeted at once, the second is
    // kept waiting.
    int gate = peer.holdgreeting(2);
    {
        client first(peer);
        EXPECT_EQ(first.error(), MPD_ERROR_SUCCESS) << first.message();
    }
    {
        /* never released for this one: the client's time-out, then the
           peer lets it go */
        client second(peer, SHORT_TIMEOUT_MS);
        EXPECT_EQ(second.error(), MPD_ERROR_TIMEOUT);
        EXPECT_TRUE(peer.waitheld(gate));
    }
    // Both earlier connections must be gone before the third starts, so that the counts waited for
    // below can only mean the third.
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 2; }));
    mpd_connection *late = nullptr;
    // mpd_connection_new does not return before the greeting or the time-out, so this thread has
    // to stay free to release the gate. late is read only after the join.
    std::thread connecter([&] { late = mpd_connection_new("127.0.0.1", peer.port(), CLIENT_TIMEOUT_MS); });
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.accepted == 3; }));
    peer.release(gate);
    connecter.join();
    EXPECT_EQ(mpd_connection_get_error(late), MPD_ERROR_SUCCESS) << mpd_connection_get_error_message(late);
    mpd_connection_free(late);
}

TEST(scriptedpeer, commandlists)
{
    scriptedpeer peer;
    client c(peer);
    // With true the server ends each command's answer with list_OK, so the answers can be read one
    // by one; with false, as in the second list, there is a single OK for the whole list.
    ASSERT_TRUE(mpd_command_list_begin(c.conn, true));
    ASSERT_TRUE(mpd_send_status(c.conn));
    ASSERT_TRUE(mpd_send_current_song(c.conn));
    ASSERT_TRUE(mpd_command_list_end(c.conn));
    mpd_status *status = mpd_recv_status(c.conn);
    ASSERT_NE(status, nullptr) << c.message();
    mpd_status_free(status);
    // Moves past the list_OK that ends the status answer; without it mpd_recv_song would find no
    // pairs of the second command.
    EXPECT_TRUE(mpd_response_next(c.conn));
    EXPECT_EQ(mpd_recv_song(c.conn), nullptr);
    EXPECT_TRUE(mpd_response_finish(c.conn)) << c.message();
    EXPECT_EQ(peer.received(),
              (std::vector<std::string>{"command_list_ok_begin", "status", "currentsong", "command_list_end"}));

    // The 1 after the @ is the zero-based position in the list: "stop" is 0 and "next" is 1.
    peer.answer("next", "ACK [2@1] {next} not now\n");
    ASSERT_TRUE(mpd_command_list_begin(c.conn, false));
    ASSERT_TRUE(mpd_send_stop(c.conn));
    ASSERT_TRUE(mpd_send_next(c.conn));
    ASSERT_TRUE(mpd_command_list_end(c.conn));
    EXPECT_FALSE(mpd_response_finish(c.conn));
    EXPECT_EQ(c.message(), "not now");
}

/* A freeze reads nothing more from its line on: what comes meanwhile
   stays in the socket.  Let go, the peer reads it after an ordinary close,
   and drops it after a reset, which it counts. */
TEST(scriptedpeer, afreezereadsnothinguntilletgo)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        scriptedpeer peer;
        int gate = peer.freeze("ping");
        {
            client c(peer);
            ASSERT_EQ(c.error(), MPD_ERROR_SUCCESS) << c.message();
            ASSERT_TRUE(mpd_send_command(c.conn, "ping", nullptr));
            ASSERT_TRUE(peer.waitheld(gate));
            /* behind the answer libmpdclient waits for: on the socket */
            ASSERT_EQ(send(mpd_connection_get_fd(c.conn), "stop\n", 5, MSG_NOSIGNAL), 5);
            EXPECT_EQ(peer.log().arrived, std::vector<std::string>{"ping"});
            if (reset) {
                linger now = {1, 0};
                setsockopt(mpd_connection_get_fd(c.conn), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            }
        }
        peer.release(gate);
        ASSERT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 1; }));
        peerlog log = peer.log();
        EXPECT_EQ(log.resets, reset ? 1 : 0);
        EXPECT_EQ(log.lines, reset ? std::vector<std::string>{"ping"} : (std::vector<std::string>{"ping", "stop"}));
    }
}

namespace {

/* A client of raw bytes, for answers libmpdclient would not take. */
struct rawclient {
    int fd;
    explicit rawclient(const scriptedpeer &peer) : fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons((uint16_t)peer.port());
        EXPECT_EQ(connect(fd, (sockaddr *)&addr, sizeof addr), 0);
        timeval limit = {testsupport::DEADLINE_MS / 1000, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~rawclient() { close(fd); }
    void send(const std::string &text) { EXPECT_EQ(::send(fd, text.data(), text.size(), 0), (ssize_t)text.size()); }
    /* n bytes, or fewer when the connection ended first. */
    std::string read(size_t n)
    {
        std::string got;
        char chunk[65536];
        while (got.size() < n) {
            ssize_t k = recv(fd, chunk, std::min(sizeof chunk, n - got.size()), 0);
            if (k <= 0) break;
            got.append(chunk, (size_t)k);
        }
        return got;
    }
    /* As many bytes as like has. */
    std::string readas(const std::string &like) { return read(like.size()); }
    /* Whether the peer closed the connection (after what was read). */
    bool ended()
    {
        char c;
        return recv(fd, &c, 1, 0) == 0;
    }
};

}

TEST(scriptedpeer, madeanswers)
{
    scriptedpeer peer;
    const std::string greeting = "OK MPD 0.23.0\n";
    peer.answerwith("echo", [](const std::string &line) {
        peeranswer a;
        a.text = line + "\nOK\n";
        return a;
    });
    peer.answerwith("long", [](const std::string &) {
        peeranswer a;
        a.text = "file: ";
        a.piece = std::string(1 << 20, 'x');
        a.repeat = 3;
        a.tail = "\nOK\n";
        return a;
    });
    peer.answerwith("drip", [](const std::string &) {
        peeranswer a;
        a.text = "OK\n";
        a.dripms = 20;
        return a;
    });
    peer.answerwith("cut", [](const std::string &) {
        peeranswer a;
        a.text = "volume: 5";
        a.after = peeranswer::CLOSE;
        return a;
    });
    peer.answerwith("stall", [](const std::string &) {
        peeranswer a;
        a.text = "stalled\n";
        a.after = peeranswer::STALL;
        return a;
    });
    peer.answerwith("status", [](const std::string &) {
        peeranswer a;
        a.text = "volume: 9\nOK\n";
        return a;
    });

    {
        rawclient c(peer);
        EXPECT_EQ(c.readas(greeting), greeting);
        c.send("echo 1\n");
        EXPECT_EQ(c.readas("echo 1\nOK\n"), "echo 1\nOK\n");
        /* 3 MB written while the client sends on: its lines are served
           after it */
        c.send("long\necho 2\n");
        std::string line = c.read(6 + 3 * (1 << 20) + 4);
        EXPECT_EQ(line, "file: " + std::string(3 << 20, 'x') + "\nOK\n");
        EXPECT_EQ(c.readas("echo 2\nOK\n"), "echo 2\nOK\n");
        c.send("drip\n");
        EXPECT_EQ(c.readas("OK\n"), "OK\n");
        /* a command list: a plain made answer as any reply */
        c.send("command_list_ok_begin\nstatus\necho 3\ncommand_list_end\n");
        EXPECT_EQ(c.readas("volume: 9\nlist_OK\necho 3\nlist_OK\nOK\n"), "volume: 9\nlist_OK\necho 3\nlist_OK\nOK\n");
        c.send("cut\n");
        EXPECT_EQ(c.readas("volume: 5"), "volume: 5");
        EXPECT_TRUE(c.ended());
    }
    {
        rawclient c(peer);
        EXPECT_EQ(c.readas(greeting), greeting);
        c.send("stall\necho 4\n");
        EXPECT_EQ(c.readas("stalled\n"), "stalled\n");
        /* nothing read from here on: the client's close ends it */
    }
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 2; }));
    /* the line behind came, and was never taken */
    EXPECT_EQ(peer.log().arrived.back(), "echo 4");
    EXPECT_EQ(peer.received().back(), "stall");
}
