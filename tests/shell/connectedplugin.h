/* The plug-in, loaded and initialised, connected to a scripted peer whose
   first refresh has been answered. */
#ifndef MELODECK_TESTS_SHELL_CONNECTEDPLUGIN_H
#define MELODECK_TESTS_SHELL_CONNECTEDPLUGIN_H

#include "support/scriptedpeer.h"
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class connectedplugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(host.init(), nullptr) << host.transcript();
        connect();
    }

    void connect()
    {
        size_t from = peer.received().size();
        ASSERT_EQ(host.setparam("connect", peer.connectvalue().c_str()), 1) << host.transcript();
        ASSERT_TRUE(host.waitline("successfully connected")) << host.transcript();
        ASSERT_TRUE(peer.waitreceived("currentsong", from));
    }

    /* The lines the peer received from index from on. */
    std::vector<std::string> receivedsince(size_t from) const
    {
        std::vector<std::string> all = peer.received();
        return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
    }

    /* Whether the peer ever received line. */
    bool received(const std::string &line) const
    {
        std::vector<std::string> all = peer.received();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

    /* The refreshes' lines, n of them, for comparing a whole exchange. */
    static std::vector<std::string> refreshes(int n)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < n; i++) {
            lines.push_back("status");
            lines.push_back("currentsong");
        }
        return lines;
    }

    testsupport::scriptedpeer peer;
    testsupport::testhost host;
};

#endif
