/*
 * Drives the plug-in through a test host for the parameter tests and packs what each call did into
 * values that compare and print well. A set or get makes the call first and then collects the
 * lines that belong to it, so one EXPECT can check result and output together. The server's side
 * is read separately through mpc, independent of what the plug-in claims.
 */
#include "paramhost.h"

#include "support/connectserver.h"

#include "hostapi.h"

#include <sstream>

using testsupport::consoleline;
using testsupport::mpdserver;

namespace paramtest {

bool operator==(const printed &a, const printed &b)
{
    return a.type == b.type && a.safe == b.safe && a.text == b.text;
}

void PrintTo(const printed &p, std::ostream *os)
{
    *os << (p.safe ? "conprintsafe " : "conprint ") << (p.type == melodeck::MSG_ERROR ? "error" : "info") << " \""
        << testing::PrintToString(p.text) << "\"";
}

printed reply(const std::string &text)
{
    // Plain values such as "40" are expected as MSG_ERROR too, not just failures.
    return {melodeck::MSG_ERROR, false, "melodeck: " + text};
}

printed info(const std::string &text)
{
    return {melodeck::MSG_INFO, true, "melodeck: " + text};
}

namespace {

std::vector<printed> ofthecall(const testsupport::testhost &host)
{
    std::vector<printed> out;
    for (const consoleline &l : host.calllines()) out.push_back({l.type, l.safe, l.text});
    return out;
}

}

// Flattens the state to one string, so that two snapshots can be compared with a single EXPECT_EQ.
// Volume is not part of it.
std::string serverview(const mpdserver &server)
{
    return mpcstate(server) + " #" + std::to_string(mpcposition(server)) + " xfade " +
           std::to_string(mpccrossfade(server)) + " " + mpcmodeline(server);
}

std::vector<std::string> parameternames(testsupport::testhost &host)
{
    std::stringstream list(host.getparams());
    std::vector<std::string> names;
    std::string n;
    while (list >> n) names.push_back(n);
    return names;
}

paramhost::paramhost(const testsupport::mpdserveroptions &options) : server(options)
{
}

void paramhost::SetUp()
{
    ASSERT_NE(host.init(), nullptr);
}

setoutcome paramhost::set(const char *name, const char *value)
{
    int result = host.setparam(name, value);
    return {result, ofthecall(host)};
}

getoutcome paramhost::get(const char *name, const char *arg)
{
    // The host keeps a running total, so the answers to this call are the difference.
    int before = host.results();
    std::string text = host.getparam(name, arg);
    return {host.results() - before, text, ofthecall(host)};
}

std::string paramhost::answer(const char *name, const char *arg)
{
    return host.getparam(name, arg);
}

void paramhost::connect(const std::string &value)
{
    // A failure here ends only this function; a caller that must not go on has to check
    // HasFatalFailure.
    ASSERT_TRUE(connectserver(host, server, value));
}

void paramhost::disconnect()
{
    // Taken before the request, so that a line from an earlier disconnect cannot satisfy the wait.
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("disconnect", ""), 1) << host.transcript();
    ASSERT_TRUE(host.waitline("disconnected from mpd", from)) << host.transcript();
}

bool paramhost::waitanswer(const char *name, const char *arg, const std::string &want)
{
    return waituntil([&] { return answer(name, arg) == want; });
}

}
