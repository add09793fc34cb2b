/* Answers no sane server gives, against the scripted peer: each ends in a
   line that says why and, where the answer is broken, the disconnect; the
   game's process lives through every one. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const char *const DISCONNECTED = "disconnected from mpd";

std::string outputs(const std::string &body)
{
    return body + "OK\n";
}

}

/* A list_OK where no command list was asked for: libmpdclient notes the
   fault and goes on reading, and its own finish asserts on what it noted.
   Every request that reads an answer of its own ends in the error line
   and the disconnect instead. */
TEST(hostileanswers, astraylistokendsanyrequest)
{
    struct strayok {
        const char *name;
        const char *value;
        const char *command; /* the request answered with the list_OK */
        int code;
    } cases[] = {
        {"vol", "40", "setvol", 10},
        {"next", "", "next", 7},
        {"seek", "50", "seekcur", 5},
        {"output", "0", "toggleoutput", 36},
        {"output", "0 1", "enableoutput", 36},
        {"update", "", "update", 37},
        {"queue", "rm mix", "rm", 30},
        {"queue", "move 0 1", "move", 29},
        {"queue", "ls", "lsinfo", 26},
        {"queue", "artists", "list", 27},
        {"queue", "playlists", "listplaylists", 23},
        {"queue", "searchplay title 3", "playid", 33},
    };
    for (const strayok &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        scriptedpeer peer;
        peer.answer("status", status(1, 5, 2));
        peer.answer("currentsong", songs(2, 1) + "OK\n");
        peer.answer("playlistinfo", songs(0, 5) + "OK\n");
        peer.answer("outputs", outputs("outputid: 0\noutputname: a\noutputenabled: 0\n"));
        peer.answer(c.command, "list_OK\n", 1);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectpeer(host, peer, 5));
        size_t from = host.linecount();
        EXPECT_EQ(host.setparam(c.name, c.value), 1);
        ASSERT_TRUE(host.waitline(plugintext(DISCONNECTED), from));
        EXPECT_EQ(host.count(errorline(c.code, "got an unexpected list_OK")), 1);
    }
}

/* The password, sent by the connect itself, answered the same way: the
   connect fails with the reason. */
TEST(hostileanswers, astraylistoktothepasswordfailstheconnect)
{
    scriptedpeer peer;
    peer.answer("password", "list_OK\n");
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", "secret@127.0.0.1 " + std::to_string(peer.port())), 1);
    ASSERT_TRUE(host.waitline("failed (got an unexpected list_OK)"));
    EXPECT_EQ(host.getparam("connect"), "0");
}

/* An output the server names not, or not in UTF-8, or many more outputs
   than any server has. */
TEST(hostileanswers, outputsshowwhattheycanandendwhattheycannot)
{
    scriptedpeer peer;
    peer.answer("outputs", outputs("outputid: 0\nplugin: null\noutputenabled: 1\n"
                                   "outputid: 1\noutputname: Fl\xc3\xbcgel \xe2\x80\x94 caf\xc3\xa9\noutputenabled: 0\n"),
                2); /* at the connect, and asked for */
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("outputs"), 1);
    ASSERT_TRUE(host.waitline(plugintext("1: "), from));
    EXPECT_TRUE(host.hasline(plugintext("0:  (on)"), from));
    EXPECT_EQ(host.getparam("output", "0"), "1");
    EXPECT_EQ(host.getparam("connect"), "1");

    std::string many;
    for (int i = 0; i < 5000; i++) many += "outputid: " + std::to_string(i) + "\noutputname: o\noutputenabled: 1\n";
    peer.answer("outputs", outputs(many), 1);
    from = host.linecount();
    EXPECT_EQ(host.setparam("outputs"), 1);
    ASSERT_TRUE(host.waitline(plugintext(DISCONNECTED), from));
    EXPECT_EQ(host.count(errorline(35, "too many outputs")), 1);
}

/* The server's words are UTF-8: a refusal shows in the game's charset. */
TEST(hostileanswers, arefusalshowsinthegamescharset)
{
    scriptedpeer peer;
    peer.answer("save", "ACK [56@0] {save} Failed to commit caf\xc3\xa9\xc3\xa9 \xe2\x80\x9cx\xe2\x80\x9d\n", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectpeer(host, peer, 0));
    size_t from = host.linecount();
    EXPECT_EQ(host.setparam("queue", "save mix"), 1);
    ASSERT_TRUE(host.waitline(plugintext("mpd command error (cmd: 25) (Failed to commit caf\xe9\xe9 "), from));
    EXPECT_EQ(host.count(plugintext("mpd command error (cmd: 25) (Failed to commit caf\xc3\xa9\xc3\xa9 \xe2\x80\x9cx\xe2\x80\x9d)")), 0);
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* The same inside the command list that narrows the tag set, the first
   reload's own: one list_OK more than the list has commands. */
TEST(hostileanswers, alistokmorethanthelisthasendsthereload)
{
    scriptedpeer peer;
    peer.answer("status", status(1, 5));
    peer.answer("tagtypes \"clear\"", "list_OK\nx: y\n", 1);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
    ASSERT_TRUE(host.waitline(plugintext(DISCONNECTED)));
    EXPECT_EQ(host.count(errorline(17, "got an unexpected list_OK")), 1) << host.transcript();
}
