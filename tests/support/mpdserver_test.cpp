/* The server fixture itself: what the tests against a real server rely on. */
#include "support/mpdserver.h"

#include <gtest/gtest.h>

using testsupport::mpdserver;
using testsupport::mpdserveroptions;

TEST(mpdserver, startswiththequeueinfileorder)
{
    mpdserver server;
    EXPECT_EQ(server.mpc({"-f", "%file%", "playlist"}),
              "01-first.flac\n02-second.flac\n03-third.flac\n04-fourth.flac\n05-fifth.flac\n");
    EXPECT_EQ(server.mpcline({"volume"}), "volume:100%");
}

TEST(mpdserver, passwordvariantrefusesclientswithoutit)
{
    mpdserveroptions o;
    o.password = true;
    mpdserver server(o);
    EXPECT_EQ(server.mpcline({"-f", "%position%", "playlist"}), "1");
    std::string out = testsupport::runprogram(
        {"mpc", "-h", "127.0.0.1", "-p", std::to_string(server.port()), "playlist"}).out;
    EXPECT_NE(out.find("permission"), std::string::npos) << out;
}

TEST(mpdserver, withoutmixerhasnovolume)
{
    mpdserveroptions o;
    o.mixer = testsupport::MIXER_NONE;
    mpdserver server(o);
    EXPECT_EQ(server.mpcline({"volume"}), "volume: n/a");
}

TEST(mpdserver, restartsonthesameportafterkill)
{
    mpdserver server;
    int port = server.port();
    server.kill9();
    int status = 0;
    server.mpc({"status"}, &status);
    EXPECT_NE(status, 0);
    server.restart();
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(server.mpcline({"-f", "%file%", "playlist"}), "01-first.flac");
}
