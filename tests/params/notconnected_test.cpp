/* What each parameter does while the plug-in is not connected: before the
   first connect, and after a disconnect.  Only "cpfmt", "qfmt", "verbose"
   and "connect" work; every other request is refused and reaches no server. */
#include "paramhost.h"

#include "hostapi.h"

#include <gtest/gtest.h>

using namespace paramtest;

namespace {

const char NOTCONNECTED[] = "error: not connected";
const char DEFAULTCPFMT[] = "\fs\f3\fs\fb%s\fr\f0%A \f1- \f0%T \f1[%e/%t] %p%% \f9(%v%%)\fr";
const char DEFAULTQFMT[] = "\f7%a: \f7%A | %T \f9[%t]\fr";

enum history { NEVERCONNECTED, AFTERDISCONNECT };

class notconnected : public paramhost, public ::testing::WithParamInterface<history> {
protected:
    void SetUp() override
    {
        paramhost::SetUp();
        if (HasFatalFailure()) return;
        if (GetParam() == AFTERDISCONNECT) {
            connect();
            ASSERT_EQ(set("play").result, 1);
            ASSERT_TRUE(waituntil([&] { return mpcstate(server) == "playing"; }));
            ASSERT_EQ(set("vol", "30").result, 1);
            ASSERT_TRUE(waituntil([&] { return mpcvolume(server) == 30; }));
            disconnect();
        }
        serverbefore = serverview(server);
    }

    /* The server did not hear of anything the test asked for. */
    void TearDown() override
    {
        if (!HasFatalFailure()) {
            EXPECT_EQ(serverview(server), serverbefore);
        }
    }

    std::string serverbefore;
};

}

TEST_P(notconnected, parameterlististwentynames)
{
    std::vector<std::string> names = parameternames(host);
    std::vector<std::string> expected = {"connect", "disconnect", "play", "pause", "stop", "next", "prev",
                                         "seek", "queue", "xfade", "volp", "volm", "vol", "mute",
                                         "consume", "random", "repeat", "single", "cp", "cpfmt"};
    EXPECT_EQ(names, expected);
}

/* Every name but the three is refused before it is looked at: the listed
   ones, and unknown ones too, with or without a value. */
TEST_P(notconnected, everyothernameisrefused)
{
    std::vector<std::string> names = parameternames(host);
    names.insert(names.end(), {"bogus", "Play", "play ", "VERBOSE", "%s%n"});
    for (const std::string &name : names) {
        if (name == "connect" || name == "cpfmt") continue;
        for (const char *value : {"", "1", "get 0", "127.0.0.1 1"}) {
            setoutcome r = set(name, value);
            EXPECT_EQ(r.result, 0) << name << " " << value;
            EXPECT_EQ(r.lines, std::vector<printed>{reply(NOTCONNECTED)}) << name << " " << value;
        }
    }
}

/* Queries that need a connection print the one line without the plug-in's
   name, and answer the same text. */
TEST_P(notconnected, queriesneedingaconnectionanswernotconnected)
{
    std::vector<std::string> names = parameternames(host);
    names.insert(names.end(), {"next", "bogus", "", "Connect", "%s%n"});
    for (const std::string &name : names) {
        if (name == "connect" || name == "disconnect" || name == "cpfmt") continue;
        for (const char *arg : {"", "length", "get 0"}) {
            getoutcome a = get(name, arg);
            EXPECT_EQ(a.answers, 1) << name;
            EXPECT_EQ(a.answer, NOTCONNECTED) << name;
            EXPECT_EQ(a.lines, (std::vector<printed>{{melodeck::MSG_ERROR, false, NOTCONNECTED}})) << name;
        }
    }
    getoutcome nullname = get(nullptr, nullptr);
    EXPECT_EQ(nullname.answer, NOTCONNECTED);
    EXPECT_EQ(nullname.answers, 1);
}

TEST_P(notconnected, stateandsettingsanswerineverystate)
{
    struct query {
        const char *name;
        const char *answer;
    } queries[] = {{"connect", "0"}, {"disconnect", "1"}, {"cpfmt", DEFAULTCPFMT}, {"qfmt", DEFAULTQFMT},
                   {"verbose", "0"}};
    for (const query &q : queries) {
        getoutcome a = get(q.name, "ignored");
        EXPECT_EQ(a.answers, 1) << q.name;
        EXPECT_EQ(a.answer, q.answer) << q.name;
        EXPECT_TRUE(a.lines.empty()) << q.name;
    }
}

/* The two formats, each on its own: setting one leaves the other. */
TEST_P(notconnected, formatssetandrestorethedefault)
{
    struct setting {
        const char *name, *other, *defaultformat;
    } settings[] = {{"cpfmt", "qfmt", DEFAULTCPFMT}, {"qfmt", "cpfmt", DEFAULTQFMT}};
    const std::string format = "\f3%A\fr - %T (%f) %%";
    for (const setting &f : settings) {
        SCOPED_TRACE(f.name);
        std::string other = get(f.other).answer;
        setoutcome r = set(f.name, format.c_str());
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_EQ(get(f.name).answer, format);
        EXPECT_EQ(get(f.other).answer, other);
        r = set(f.name, "");
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_EQ(get(f.name).answer, f.defaultformat);
    }
}

/* "verbose" stores the absolute value of the leading number, or 1 and 0
   for the words, shows what it stores when set empty, and answers only
   whether it is on; a value with no number at all is refused and changes
   nothing. */
TEST_P(notconnected, verbosestoresshowsandanswers)
{
    struct step {
        const char *value;
        const char *shown;
        const char *answer;
        bool refused = false;
    } steps[] = {
        {"7", "7", "1"},
        {"-7", "7", "1"},
        {"0", "0", "0"},
        {"abc", "0", "0", true},
        {"on", "1", "1"},
        {"-", "1", "1", true},
        {" OFF ", "0", "0"},
        {"12abc", "12", "1"},
        {"  -3 4", "3", "1"},
        {"+5", "5", "1"},
        {"2147483647", "2147483647", "1"},
        /* The most negative int has no absolute value of its own size. */
        {"-2147483648", "2147483647", "1"},
        {"-99999999999999999999", "2147483647", "1"},
        {"4294967296", "2147483647", "1"},
        {"4294967297", "2147483647", "1"},
    };
    for (const step &s : steps) {
        setoutcome r = set("verbose", s.value);
        if (s.refused) {
            EXPECT_EQ(r.result, 0) << s.value;
            EXPECT_EQ(r.lines, std::vector<printed>{reply(std::string("error: invalid number: ") + s.value)});
        } else {
            EXPECT_EQ(r.result, 1) << s.value;
            EXPECT_TRUE(r.lines.empty()) << s.value;
        }
        r = set("verbose", "");
        EXPECT_EQ(r.result, 1) << s.value;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(s.shown)}) << s.value;
        EXPECT_EQ(get("verbose").answer, s.answer) << s.value;
    }
}

INSTANTIATE_TEST_SUITE_P(states, notconnected, ::testing::Values(NEVERCONNECTED, AFTERDISCONNECT),
                         [](const ::testing::TestParamInfo<history> &info) {
                             return info.param == NEVERCONNECTED ? "neverconnected" : "afterdisconnect";
                         });
