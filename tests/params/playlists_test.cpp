/* The saved playlists looked into and grown against a real mpd: "queue
   playlist", "addto", "rename" and "save NAME replace", each checked with
   mpc; the server's refusals keep the connection. */
#include "musichost.h"

using namespace paramtest;
using namespace musictest;

namespace {

class playlists : public queueeditbase {
protected:
    void SetUp() override
    {
        /* a search of the library, which leaves "queue more" its page */
        fence = ADDFENCE;
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    std::vector<std::string> playlistfiles(const std::string &name)
    {
        return splitlines(server.mpc({"-f", "%file%", "playlist", name}));
    }

    /* "N: ENTRY" of the queue's entry pos, as the playlist of the queue
       shows it at line n. */
    printed line(int n, int pos)
    {
        return info(std::to_string(n) + ": " + answer("queue", ("get " + std::to_string(pos)).c_str()));
    }
};

}

TEST_F(playlists, looksintoasavedplaylist)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    server.mpc({"save", "five"});
    std::vector<printed> want;
    for (int i = 0; i < 5; i++) want.push_back(line(i + 1, i));
    EXPECT_EQ(run("playlist five"), want) << host.transcript();
    EXPECT_EQ(run("playlist nosuch"), std::vector<printed>{info("no such playlist nosuch")});

    /* 25 songs: 20 a page, the rest with "queue more"; the format's
       position is the playlist's. */
    std::vector<std::string> many;
    for (int i = 0; i < 5; i++) many.insert(many.end(), songs.begin(), songs.end());
    server.setqueue(many);
    ASSERT_TRUE(cached(25));
    server.mpc({"save", "many"});
    ASSERT_EQ(set("qfmt", "%P. %T").result, 1);
    std::vector<printed> page = run("playlist many");
    ASSERT_EQ(page.size(), 21u) << host.transcript();
    EXPECT_EQ(page[0], info("1: 1. Bar"));
    EXPECT_EQ(page[19], info("20: 20. unknown title"));
    EXPECT_EQ(page[20], info("and 5 more (queue more)"));
    std::vector<printed> rest = run("more");
    ASSERT_EQ(rest.size(), 5u) << host.transcript();
    EXPECT_EQ(rest[0], info("21: 21. Bar"));
    EXPECT_EQ(rest[4], info("25: 25. unknown title"));
    EXPECT_EQ(run("more"), std::vector<printed>{info("no more")});

    /* An empty one. */
    server.setqueue({});
    server.mpc({"save", "empty"});
    EXPECT_EQ(run("playlist empty"), std::vector<printed>{info("no songs in empty")});
    stillconnected(0);
}

/* "#N" of the playlists' list; that list stays the one picked from after
   a playlist was looked into. */
TEST_F(playlists, bythenumberofthelist)
{
    server.mpc({"save", "alpha"});
    server.setqueue({"03-third.flac"});
    server.mpc({"save", "beta"});
    EXPECT_EQ(run("playlists"), (std::vector<printed>{info("1: alpha"), info("2: beta")}));
    ASSERT_EQ(set("qfmt", "%T").result, 1);
    EXPECT_EQ(run("playlist #2"), std::vector<printed>{info("1: Hopp\xEDpolla")});
    EXPECT_EQ(run("playlist #3"), std::vector<printed>{threaderror("error: no such line 3")});
    EXPECT_EQ(run("load #2"), std::vector<printed>{info("added 1 song")});
    EXPECT_EQ(files(), (std::vector<std::string>{"03-third.flac", "03-third.flac"}));
}

TEST_F(playlists, addsthecurrentsong)
{
    /* Stopped: refused by setparam itself. */
    setoutcome r = set("queue", "addto fav");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lines, std::vector<printed>{reply("error: not playing")});
    EXPECT_EQ(server.mpc({"lsplaylists"}), "");

    /* Made by the first add, grown by the next; a next typed right before
       it is the song added. */
    server.mpc({"play", "3"});
    ASSERT_TRUE(waitanswer("play", "", "1"));
    EXPECT_EQ(run("addto fav"), std::vector<printed>{info("added to fav")});
    EXPECT_EQ(playlistfiles("fav"), std::vector<std::string>{"03-third.flac"});
    size_t from = host.linecount();
    EXPECT_EQ(set("next").result, 1);
    EXPECT_EQ(set("queue", "addto fav").result, 1);
    EXPECT_TRUE(host.waitline(testsupport::plugintext("added to fav"), from)) << host.transcript();
    EXPECT_EQ(playlistfiles("fav"), (std::vector<std::string>{"03-third.flac", "04-fourth.flac"}));
    /* Paused counts as playing; by its number too. */
    server.mpc({"pause"});
    ASSERT_TRUE(waitanswer("pause", "", "1"));
    EXPECT_EQ(run("playlists"), std::vector<printed>{info("1: fav")});
    EXPECT_EQ(run("addto #1"), std::vector<printed>{info("added to fav")});
    EXPECT_EQ(playlistfiles("fav").size(), 3u);

    /* Stopped by another client after the last refresh the game thread
       saw (connlock held, no refresh stores the stop meanwhile): the
       processing thread looks again. */
    from = host.linecount();
    {
        testsupport::connlockhold hold(host);
        server.mpc({"stop"});
        EXPECT_EQ(host.setparam("queue", "addto fav"), 1);
    }
    EXPECT_EQ(fenced(from), std::vector<printed>{threaderror("error: not playing")}) << host.transcript();
    EXPECT_EQ(playlistfiles("fav").size(), 3u);
    stillconnected(0);
}

TEST_F(playlists, renamesandrefuses)
{
    server.mpc({"save", "mine"});
    server.mpc({"save", "other"});
    EXPECT_EQ(run("rename mine Soir\xE9" "e dansante"), std::vector<printed>{info("renamed mine to Soir\xE9" "e dansante")});
    EXPECT_EQ(server.mpc({"lsplaylists"}).find("Soir\xC3\xA9" "e dansante\n") != std::string::npos, true);
    EXPECT_EQ(run("playlists"), (std::vector<printed>{info("1: other"), info("2: Soir\xE9" "e dansante")}));
    EXPECT_EQ(run("rename #2  back "), std::vector<printed>{info("renamed Soir\xE9" "e dansante to back")});
    expectrefused({
        {"rename nosuch x", "mpd command error (cmd: 40) (No such playlist)"},
        {"rename back other", "mpd command error (cmd: 40) (Playlist exists already)"},
    });
    for (const char *missing : {"rename", "rename back", "rename back  "}) {
        setoutcome r = set("queue", missing);
        EXPECT_EQ(r.result, 0) << missing;
        EXPECT_EQ(r.lines, std::vector<printed>{reply("error: missing argument")}) << missing;
    }
    EXPECT_EQ(splitlines(server.mpc({"lsplaylists"})).size(), 2u);
}

TEST_F(playlists, savereplacesonlywhenasked)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    ASSERT_EQ(run("save mine"), std::vector<printed>{info("saved mine")});
    server.setqueue({"02-second.flac"});
    ASSERT_TRUE(cached(1));
    expectrefused({{"save mine", "mpd command error (cmd: 25) (Playlist already exists)"}});
    EXPECT_EQ(playlistfiles("mine"), songs);
    EXPECT_EQ(run("save mine replace"), std::vector<printed>{info("saved mine")});
    EXPECT_EQ(playlistfiles("mine"), std::vector<std::string>{"02-second.flac"});
    /* None to replace: saved as any other. */
    EXPECT_EQ(run("save fresh  replace"), std::vector<printed>{info("saved fresh")});
    EXPECT_EQ(playlistfiles("fresh"), std::vector<std::string>{"02-second.flac"});
    /* A playlist named "replace" is a name. */
    EXPECT_EQ(run("save replace"), std::vector<printed>{info("saved replace")});
    EXPECT_EQ(playlistfiles("replace"), std::vector<std::string>{"02-second.flac"});
    stillconnected(0);
}
