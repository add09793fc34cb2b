/* The unpacked object as a player tries it before the game: loaded by the
   console host, connected to a real mpd, playing. */
#include "package/unpackedarchive.h"
#include "support/mpdserver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(unpackedplugin, theconsolehostloadsitconnectsandplays)
{
    packagetest::unpackedarchive unpacked(MELODECK_ARCHIVE);
    testsupport::mpdserver server;
    /* Announced by the processing thread once the server plays it. */
    std::string script = unpacked.path("try.txt");
    std::ofstream(script) << ":wait successfully connected\n"
                             "verbose 1\n"
                             "play\n"
                             ":wait Foo - Bar\n"
                             ":quit\n";

    testsupport::runresult run = testsupport::runprogram(
        {"env", "-u", "LD_LIBRARY_PATH", MELODECK_HOST_PATH, "--plain", "--plugin", unpacked.path("melodeck.so"),
         "--init", "connect " + server.connectvalue(), script});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("info: melodeck: successfully connected to mpd 127.0.0.1:" +
                           std::to_string(server.port()) + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(server.mpcline({"-f", "%file%", "current"}), "01-first.flac");
    EXPECT_NE(server.mpc({"status"}).find("[playing]"), std::string::npos);
}
