/* The demo's walkthrough of a server stopped and started again, against
   an mpd with the demo's own configuration and library: the server keeps
   its queue, its volume and its song, paused, and the plug-in, connecting
   again by itself, announces the song as docs/DEMO.md says. */
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace testsupport;

TEST(demorestart, theserverkeepsitsqueuevolumeandsongoverarestart)
{
    mpdserveroptions options;
    options.library = "demo";
    options.configscript = MELODECK_SOURCE_DIR "/scripts/demo-mpdconf";
    options.queue = {};
    mpdserver server(options);
    /* As the demo fills it: every song in file order, the volume at 80. */
    std::vector<std::string> files;
    std::stringstream listed(server.mpc({"listall"}));
    for (std::string line; std::getline(listed, line);) files.push_back(line);
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    server.setqueue(files);
    server.mpc({"volume", "80"});

    testhost host;
    ASSERT_NE(host.init(), nullptr);
    EXPECT_EQ(host.setparam("cpfmt", "%s%A - %T (%v%%)"), 1);
    EXPECT_EQ(host.setparam("verbose", "1"), 1);
    EXPECT_EQ(host.setparam("reconnect", "1"), 1);
    ASSERT_TRUE(host.connect(server.connectvalue()));
    EXPECT_EQ(host.setparam("play", "1"), 1);
    ASSERT_TRUE(waituntil([&] { return host.getparam("play") == "1" && host.getparam("queue", "curpos") == "1"; }));
    std::string song = host.getparam("cp", "%A - %T");

    size_t from = host.linecount();
    server.restart(); /* SIGTERM, as mpd --kill sends it, then mpd again */
    EXPECT_TRUE(host.waitline("successfully connected to mpd", from)) << host.transcript();
    EXPECT_TRUE(host.waitline(plugintext("(paused) " + song + " (80%)"), from)) << host.transcript();
    EXPECT_EQ(mpcstate(server), "paused");
    EXPECT_EQ(mpcposition(server), 1);
    EXPECT_EQ(mpcvolume(server), 80);
    EXPECT_EQ(mpcqueuelength(server), (int)files.size());
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "length") == std::to_string(files.size()); }));
    EXPECT_EQ(host.getparam("vol"), "80");
}
