/* A connect that the full queue refuses, or one whose host is too long,
   keeps the settings it found: the host, port and password of the last
   accepted connect stay, since no connect is pending that would read new
   ones.  From the inside, with no processing thread: the queue is filled
   by hand. */
#include "insidehost.h"
#include "params/params.h"
#include "shell/state.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace melodeck;
using insidetest::printedlines;

namespace {

class refusedconnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(insidetest::setupinside());
        fixedstrcopy(connection.host, "127.0.0.2");
        connection.port = 4242;
        fixedstrcopy(connection.password, "old");
        for (int i = 0; i < MPDCMD_LIMIT; i++) {
            mpdcommand *cmd = new mpdcommand;
            cmd->create(MPDCMD_NEXT, "");
            mpdcommands.add(cmd);
        }
    }

    void TearDown() override { insidetest::teardowninside(); }

    void expectunchanged(int state)
    {
        EXPECT_STREQ(connection.host, "127.0.0.2");
        EXPECT_EQ(connection.port, 4242);
        EXPECT_STREQ(connection.password, "old");
        EXPECT_EQ(connection.connstate, state);
        EXPECT_EQ(mpdcommands.length(), (int)MPDCMD_LIMIT);
        EXPECT_TRUE(printedlines.empty());
    }
};

}

TEST_F(refusedconnect, fromdisconnected)
{
    connection.connstate = MPDCONN_DISCONNECTED;
    EXPECT_EQ(setparam("connect", "127.0.0.1 6601 new"), 0);
    expectunchanged(MPDCONN_DISCONNECTED);
    EXPECT_EQ(setparam("connect", ""), 0);
    expectunchanged(MPDCONN_DISCONNECTED);
}

TEST_F(refusedconnect, fromdisconnecting)
{
    connection.connstate = MPDCONN_DISCONNECTING;
    EXPECT_EQ(setparam("connect", "127.0.0.1 6601 new"), 0);
    expectunchanged(MPDCONN_DISCONNECTING);
}

/* A disconnect is taken past the limit, once: the way out of a server
   that holds every command up. */
TEST_F(refusedconnect, disconnectfromconnectedistakenonce)
{
    connection.connstate = MPDCONN_CONNECTED;
    EXPECT_EQ(setparam("disconnect", ""), 1);
    EXPECT_EQ(connection.connstate, MPDCONN_DISCONNECTING);
    ASSERT_EQ(mpdcommands.length(), (int)MPDCMD_LIMIT + 1);
    EXPECT_EQ(mpdcommands[MPDCMD_LIMIT]->code, MPDCMD_DISCONNECT);
    /* a connect behind it is refused by the limit, as any other command */
    EXPECT_EQ(setparam("connect", "127.0.0.1 6601 new"), 0);
    EXPECT_EQ(mpdcommands.length(), (int)MPDCMD_LIMIT + 1);
    EXPECT_STREQ(connection.host, "127.0.0.2");
}

/* With room for one more the same connect is taken, settings and all. */
TEST_F(refusedconnect, acceptedwithroom)
{
    delete mpdcommands.pop();
    connection.connstate = MPDCONN_DISCONNECTED;
    EXPECT_EQ(setparam("connect", "127.0.0.1 6601 new"), 1);
    EXPECT_STREQ(connection.host, "127.0.0.1");
    EXPECT_EQ(connection.port, 6601);
    EXPECT_STREQ(connection.password, "new");
    EXPECT_EQ(connection.connstate, MPDCONN_CONNECTING);
    EXPECT_EQ(mpdcommands.length(), (int)MPDCMD_LIMIT);
    EXPECT_EQ(mpdcommands[MPDCMD_LIMIT - 1]->code, MPDCMD_CONNECT);
}

/* A host, or "password@host", longer than the 259 bytes host holds: one
   reply, nothing queued, nothing changed, whatever the state it finds; one
   of 259 bytes is taken. */
TEST_F(refusedconnect, ahosttoolongchangesnothing)
{
    delete mpdcommands.pop();
    const std::string hosts[] = {std::string(260, 'h'), std::string(250, 'S') + "@127.0.0.1",
                                 std::string(5000, 'S') + "@127.0.0.1"};
    for (int state : {MPDCONN_DISCONNECTED, MPDCONN_DISCONNECTING}) {
        for (const std::string &h : hosts) {
            SCOPED_TRACE(std::to_string(state) + " " + std::to_string(h.size()));
            connection.connstate = state;
            printedlines.clear();
            EXPECT_EQ(setparam("connect", (h + " 6601 new").c_str()), 0);
            EXPECT_EQ(printedlines, std::vector<std::string>{"melodeck: error: host too long"});
            printedlines.clear();
            EXPECT_STREQ(connection.host, "127.0.0.2");
            EXPECT_EQ(connection.port, 4242);
            EXPECT_STREQ(connection.password, "old");
            EXPECT_EQ(connection.connstate, state);
            EXPECT_EQ(mpdcommands.length(), (int)MPDCMD_LIMIT - 1);
        }
    }
    connection.connstate = MPDCONN_DISCONNECTED;
    std::string fits = std::string(249, 'S') + "@127.0.0.1";
    EXPECT_EQ(setparam("connect", (fits + " 6601 new").c_str()), 1);
    EXPECT_EQ(connection.host, fits);
    EXPECT_EQ(connection.port, 6601);
    EXPECT_EQ(connection.connstate, MPDCONN_CONNECTING);
    EXPECT_EQ(mpdcommands.length(), (int)MPDCMD_LIMIT);
}
