/* The replies of setparam and the answers of getparam while connected,
   the player stopped on the five test songs, volume 40. */
#include "paramhost.h"

#include <gtest/gtest.h>

using namespace paramtest;

namespace {

// Restored when cpfmt is set empty or null, so the expectations below compare against it byte for
// byte. Each \f is a form feed, and the digit or letter after it is ordinary text.
const char DEFAULTCPFMT[] = "\fs\f3\fs\fb%s\fr\f0%A \f1- \f0%T \f1[%e/%t] %p%% \f9(%v%%)\fr";
/* Entry 0 in the default queue-entry format: album, artist, title, time. */
const char ENTRY0[] = "\f7Tests: \f7Foo | Bar \f9[3:00]\fr";

// Every test starts from the same known state, because a vol request is only queued and its effect
// shows up later.
class messages : public connectedhost {
protected:
    void SetUp() override
    {
        connectedhost::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the requests below would run on a host that never got ready.
        if (HasFatalFailure()) return;
        ASSERT_EQ(host.setparam("vol", "40"), 1);
        // Waits until the plug-in itself answers 40; the accepted request alone does not mean that
        // a following query sees the new volume.
        ASSERT_TRUE(waitanswer("vol", "", "40"));
    }
};

// One request with its return value and its complete output: an empty list means that nothing may
// be printed.
struct setcase {
    const char *name;
    const char *value;
    int result;
    std::vector<printed> lines;
};

// A result of 0 goes with a request that is not recognised or not allowed, 1 with one that was
// handled, even if its reply is an error: "get 5" is a valid subcommand with a position past the
// last entry, 4. Names and subcommands match exactly, including case and spaces, but spaces before
// a subcommand are skipped and words after "length" are ignored. SetUp runs again for each row, so
// rows do not build on each other.
const setcase setcases[] = {
    {"", "", 0, {reply("error: missing parameter")}},
    {"", "play", 0, {reply("error: missing parameter")}},
    {"connect", "", 0, {reply("error: already connected ...")}},
    {"connect", "127.0.0.1 1 pw", 0, {reply("error: already connected ...")}},
    {"queue", "", 0, {reply("error: invalid subcommand")}},
    {"queue", "    ", 0, {reply("error: invalid subcommand")}},
    {"queue", "bogus", 0, {reply("error: invalid subcommand")}},
    {"queue", "Length", 0, {reply("error: invalid subcommand")}},
    {"queue", "length5", 0, {reply("error: invalid subcommand")}},
    {"queue", "bogus 1 %T", 0, {reply("error: invalid subcommand")}},
    {"queue", "length", 1, {reply("5")}},
    {"queue", "  length  extra words", 1, {reply("5")}},
    {"queue", "busy", 1, {reply("0")}},
    {"queue", "curpos", 1, {reply("-1")}},
    {"queue", "get", 1, {reply(ENTRY0)}},
    {"queue", "get 1 %A|%T|%a", 1, {reply("Bj\xF6rk|J\xF3ga|Homogenic")}},
    {"queue", "get -1", 1, {reply("error: invalid song position")}},
    {"queue", "get 5", 1, {reply("error: invalid song position")}},
    {"bogus", "", 0, {reply("error: unknown parameter bogus")}},
    {"Play", "", 0, {reply("error: unknown parameter Play")}},
    {"play ", "", 0, {reply("error: unknown parameter play ")}},
    {" vol", "40", 0, {reply("error: unknown parameter  vol")}},
    {"CPFMT", "", 0, {reply("error: unknown parameter CPFMT")}},
    {"%s%n%x", "", 0, {reply("error: unknown parameter %s%n%x")}},
    {"getparams", "", 0, {reply("error: unknown parameter getparams")}},
    {"vol", "", 1, {reply("40")}},
    {"xfade", "", 1, {reply("0")}},
    {"consume", "", 1, {reply("0")}},
    {"random", "", 1, {reply("0")}},
    {"repeat", "", 1, {reply("0")}},
    {"single", "", 1, {reply("0")}},
    {"verbose", "", 1, {reply("0")}},
    /* The current song goes through the other callback, as information. */
    {"cp", "", 1, {info("stopped")}},
    {"cp", "%T", 1, {info("stopped")}},
    {"cpfmt", "%T", 1, {}},
    {"verbose", "0", 1, {}},
};

// googletest finds this by the argument's type, so it has to stay in the namespace of setcase.
// Going through std::string prints the text escaped instead of a pointer value.
void PrintTo(const setcase &c, std::ostream *os)
{
    *os << testing::PrintToString(std::string(c.name)) << " " << testing::PrintToString(std::string(c.value));
}

// A class of its own, so that the plain TEST_F tests can go on using messages without a parameter.
class setmessages : public messages, public ::testing::WithParamInterface<setcase> {};

}

TEST_P(setmessages, replies)
{
    const setcase &c = GetParam();
    setoutcome r = set(c.name, c.value);
    EXPECT_EQ(r.result, c.result);
    // Compares the whole list in order, so one extra line fails as surely as a wrong text.
    EXPECT_EQ(r.lines, c.lines);
}

// Instances are numbered by row, so inserting a row in the middle renames the tests after it.
INSTANTIATE_TEST_SUITE_P(table, setmessages, ::testing::ValuesIn(setcases));

// Null behaves like the empty string in both places: a null name is a missing parameter, and a
// null value shows, queries or resets just as "" does.
TEST_F(messages, nullnameandvalue)
{
    EXPECT_EQ(set(nullptr, nullptr).lines, std::vector<printed>{reply("error: missing parameter")});
    EXPECT_EQ(set(nullptr, "vol").result, 0);
    EXPECT_EQ(set("vol", nullptr).lines, std::vector<printed>{reply("40")});
    EXPECT_EQ(set("queue", nullptr).lines, std::vector<printed>{reply("error: invalid subcommand")});
    EXPECT_EQ(set("connect", nullptr).lines, std::vector<printed>{reply("error: already connected ...")});
    EXPECT_EQ(set("cp", nullptr).lines, std::vector<printed>{info("stopped")});
    // Moves the format away from the default first; otherwise the reset through null could not be
    // told from doing nothing.
    ASSERT_EQ(set("cpfmt", "%T").result, 1);
    setoutcome r = set("cpfmt", nullptr);
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(answer("cpfmt"), DEFAULTCPFMT);
    EXPECT_EQ(set("verbose", nullptr).lines, std::vector<printed>{reply("0")});

    // Unlike setparam, a query without a name gives no error, just one empty answer.
    getoutcome a = get(nullptr, nullptr);
    EXPECT_EQ(a.answers, 1);
    EXPECT_EQ(a.answer, "");
    EXPECT_TRUE(a.lines.empty());
    EXPECT_EQ(get("queue", nullptr).answer, "error: invalid subcommand");
    EXPECT_EQ(get("cp", nullptr).answer, "stopped");
    EXPECT_EQ(get("vol", nullptr).answer, "40");
}

/* Playing, "cp" formats with cpfmt or with the value. */
TEST_F(messages, currentsong)
{
    // Positions count from 0, so this plays the second song. Until the plug-in has noticed, cp
    // still answers "stopped", hence the wait.
    ASSERT_EQ(host.setparam("play", "1"), 1);
    ASSERT_TRUE(waitanswer("cp", "%T", "J\xF3ga"));
    // A format passed as the value applies to this call; 300 seconds come out as 5:00.
    EXPECT_EQ(set("cp", "%A - %T [%t]").lines, std::vector<printed>{info("Bj\xF6rk - J\xF3ga [5:00]")});
    ASSERT_EQ(set("cpfmt", "%a: %T").result, 1);
    EXPECT_EQ(set("cp").lines, std::vector<printed>{info("Homogenic: J\xF3ga")});
    EXPECT_EQ(answer("cp"), "Homogenic: J\xF3ga");
    EXPECT_EQ(answer("cp", "%n/%g"), "2/Pop");
    ASSERT_EQ(host.setparam("cpfmt", ""), 1);
    // With at(), a missing line throws and fails the test instead of reading past the end of an
    // empty list.
    std::string shown = set("cp").lines.at(0).text;
    // rfind with position 0 matches only at the start, which makes this a prefix test. The prefix
    // ends inside the elapsed time because the seconds keep moving, and it holds during the first
    // minute of play. Nothing stands between \fb and \fr, since %s is empty while playing.
    EXPECT_EQ(shown.rfind("melodeck: \fs\f3\fs\fb\fr\f0Bj\xF6rk \f1- \f0J\xF3ga \f1[0:", 0), 0u) << shown;
}

namespace {

// Holds no expected lines, because a query must print nothing in any of the rows.
struct getcase {
    const char *name;
    const char *arg;
    std::string answer;
};

// Errors come back as the answer text here, and unknown names answer with an empty string where
// setparam would complain. With the player stopped, curpos is -1. For the untagged song %n and %g
// are empty, which leaves three bars in a row before 0:29, while the other missing tags get a
// placeholder.
const getcase getcases[] = {
    {"connect", "", "1"},
    {"disconnect", "", "0"},
    {"cpfmt", "", DEFAULTCPFMT},
    {"verbose", "", "0"},
    {"play", "", "0"},
    {"pause", "", "0"},
    {"stop", "", "1"},
    {"queue", "", "error: invalid subcommand"},
    {"queue", "   ", "error: invalid subcommand"},
    {"queue", "bogus", "error: invalid subcommand"},
    {"queue", "GET 1", "error: invalid subcommand"},
    {"queue", "busy", "0"},
    {"queue", "curpos", "-1"},
    {"queue", "length", "5"},
    {"queue", "get", ENTRY0},
    {"queue", "get 0", ENTRY0},
    /* Greek tags have no place in the console's character set. */
    {"queue", "get 4", "\f7unknown album: \f7unknown artist | unknown title \f9[1:00]\fr"},
    {"queue", "get 3 %A|%T|%a|%c|%n|%g|%t", "unknown artist|unknown title|unknown album|no comment|||0:29"},
    {"queue", "get 9", "error: invalid song position"},
    {"queue", "get -1", "error: invalid song position"},
    {"xfade", "", "0"},
    {"consume", "", "0"},
    {"random", "", "0"},
    {"repeat", "", "0"},
    {"single", "", "0"},
    {"cp", "", "stopped"},
    {"cp", "%T", "stopped"},
    {"vol", "", "40"},
    {"mute", "", "0"},
    /* Commands without a value to query, and unknown names. */
    {"next", "", ""},
    {"prev", "", ""},
    {"seek", "", ""},
    {"volp", "", ""},
    {"volm", "", ""},
    {"bogus", "", ""},
    {"Play", "", ""},
    {"vol ", "", ""},
    {"", "", ""},
};

void PrintTo(const getcase &c, std::ostream *os)
{
    *os << testing::PrintToString(std::string(c.name)) << " " << testing::PrintToString(std::string(c.arg));
}

class getanswers : public messages, public ::testing::WithParamInterface<getcase> {};

}

TEST_P(getanswers, answersonceandprintsnothing)
{
    const getcase &c = GetParam();
    getoutcome a = get(c.name, c.arg);
    // Even an unknown name has to be answered exactly once, neither skipped nor answered twice.
    EXPECT_EQ(a.answers, 1);
    EXPECT_EQ(a.answer, c.answer);
    EXPECT_TRUE(a.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(table, getanswers, ::testing::ValuesIn(getcases));

