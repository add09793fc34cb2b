/* The scripted peer as libmpdclient sees it: the greeting, the default and
   scripted answers, a dropped connection and the next one, hangs, holds,
   freezes and command lists. */
#include "scriptedpeer.h"

#include <gtest/gtest.h>
#include <mpd/client.h>

#include <sys/socket.h>

#include <thread>

using testsupport::peerlog;
using testsupport::scriptedpeer;

namespace {

/* libmpdclient waits whole seconds: a shorter time-out does not wait at all. */
enum { CLIENT_TIMEOUT_MS = 5000, SHORT_TIMEOUT_MS = 1000 };

struct client {
    mpd_connection *conn;
    client(const scriptedpeer &peer, unsigned timeout = CLIENT_TIMEOUT_MS)
        : conn(mpd_connection_new("127.0.0.1", peer.port(), timeout))
    {
    }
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
    EXPECT_EQ(mpd_connection_get_server_version(c.conn)[1], 23u);

    mpd_status *status = mpd_run_status(c.conn);
    ASSERT_NE(status, nullptr) << c.message();
    EXPECT_EQ(mpd_status_get_state(status), MPD_STATE_STOP);
    EXPECT_EQ(mpd_status_get_queue_length(status), 0u);
    EXPECT_EQ(mpd_status_get_queue_version(status), 1u);
    EXPECT_EQ(mpd_status_get_volume(status), 50);
    mpd_status_free(status);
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
    client again(peer);
    mpd_status *status = mpd_run_status(again.conn);
    EXPECT_NE(status, nullptr) << again.message();
    if (status) mpd_status_free(status);
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.accepted == 2 && log.closed == 1; }));
}

TEST(scriptedpeer, hangandnogreetingleavetheclienttoitstimeout)
{
    scriptedpeer peer;
    peer.hang("next");
    client c(peer, SHORT_TIMEOUT_MS);
    EXPECT_FALSE(mpd_run_next(c.conn));
    EXPECT_EQ(c.error(), MPD_ERROR_TIMEOUT);

    scriptedpeer silent("");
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
    EXPECT_TRUE(peer.waitfor([](const peerlog &log) { return log.closed == 2; }));
    mpd_connection *late = nullptr;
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
    ASSERT_TRUE(mpd_command_list_begin(c.conn, true));
    ASSERT_TRUE(mpd_send_status(c.conn));
    ASSERT_TRUE(mpd_send_current_song(c.conn));
    ASSERT_TRUE(mpd_command_list_end(c.conn));
    mpd_status *status = mpd_recv_status(c.conn);
    ASSERT_NE(status, nullptr) << c.message();
    mpd_status_free(status);
    EXPECT_TRUE(mpd_response_next(c.conn));
    EXPECT_EQ(mpd_recv_song(c.conn), nullptr);
    EXPECT_TRUE(mpd_response_finish(c.conn)) << c.message();
    EXPECT_EQ(peer.received(),
              (std::vector<std::string>{"command_list_ok_begin", "status", "currentsong", "command_list_end"}));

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
