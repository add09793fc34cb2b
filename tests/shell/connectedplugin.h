/* The plug-in, loaded and initialised, beside a scripted peer; and the
   same connected to the peer, its first refresh done. */
#ifndef MELODECK_TESTS_SHELL_CONNECTEDPLUGIN_H
#define MELODECK_TESTS_SHELL_CONNECTEDPLUGIN_H

#include "support/scriptedpeer.h"
#include "support/sdlshim.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class pluginwithpeer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(host.init(), nullptr) << host.transcript(); }

    /* Connect and wait until the first refresh has stored the peer's
       default status (volume 50, no songs). */
    void connect()
    {
        ASSERT_TRUE(host.connect(peer.connectvalue()));
        ASSERT_TRUE(host.waitrefreshed(50, 0));
    }

    /* Connect with the first refresh held at the peer, queue the request
       name behind it, then let the refresh through: the thread takes the
       command straight after the refresh, with no idle wait between them
       in which a time-out could queue a refresh of its own, and stays in
       it, held by the peer, with nothing pending.  The command's gate. */
    int busywith(const char *name)
    {
        int refresh = peer.hold("currentsong");
        int command = peer.hold(name);
        EXPECT_EQ(host.setparam("connect", peer.connectvalue()), 1);
        EXPECT_TRUE(peer.waitheld(refresh));
        EXPECT_EQ(host.setparam(name), 1);
        peer.release(refresh);
        EXPECT_TRUE(peer.waitheld(command));
        return command;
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
            std::vector<std::string> one = testsupport::scriptedpeer::refreshlines();
            lines.insert(lines.end(), one.begin(), one.end());
        }
        return lines;
    }

    testsupport::scriptedpeer peer;
    testsupport::testhost host;
};

class connectedplugin : public pluginwithpeer {
protected:
    void SetUp() override
    {
        pluginwithpeer::SetUp();
        if (!HasFatalFailure()) connect();
    }
};

#endif
