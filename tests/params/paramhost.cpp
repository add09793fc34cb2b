#include "paramhost.h"

#include "hostapi.h"

#include <stdlib.h>

#include <chrono>
#include <sstream>
#include <thread>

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
    return {melodeck::MSG_ERROR, false, "melodeck: " + text};
}

printed info(const std::string &text)
{
    return {melodeck::MSG_INFO, true, "melodeck: " + text};
}

namespace {

std::vector<printed> linessince(const testsupport::testhost &host, size_t from)
{
    std::vector<consoleline> all = host.lines();
    std::vector<printed> out;
    for (size_t i = from; i < all.size(); i++) out.push_back({all[i].type, all[i].safe, all[i].text});
    return out;
}

}

bool waituntil(const std::function<bool()> &cond)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::TESTHOST_DEADLINE_MS);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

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
    size_t from = host.linecount();
    int result = host.setparam(name, value);
    return {result, linessince(host, from)};
}

getoutcome paramhost::get(const char *name, const char *arg)
{
    size_t from = host.linecount();
    int before = host.results();
    std::string text = host.getparam(name, arg);
    return {host.results() - before, text, linessince(host, from)};
}

std::string paramhost::answer(const char *name, const char *arg)
{
    return host.getparam(name, arg);
}

void paramhost::connect(const std::string &value)
{
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("connect", value.c_str()), 1) << host.transcript();
    ASSERT_TRUE(host.waitline("successfully connected to mpd", from)) << host.transcript();
    /* The first refresh has stored the queue. */
    ASSERT_TRUE(waituntil([&] { return answer("queue", "length") != "0"; })) << host.transcript();
}

void paramhost::disconnect()
{
    size_t from = host.linecount();
    ASSERT_EQ(host.setparam("disconnect", ""), 1) << host.transcript();
    ASSERT_TRUE(host.waitline("disconnected from mpd", from)) << host.transcript();
}

bool paramhost::waitanswer(const char *name, const char *arg, const std::string &want)
{
    return waituntil([&] { return answer(name, arg) == want; });
}

}
