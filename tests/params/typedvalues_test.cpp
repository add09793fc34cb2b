/* What the player types, value by value: what setparam queues for it, or
   the line that refuses it.  From the inside, with no processing thread:
   the queued command is looked at where it waits.  Each family of values
   is one table; the queued text is also read back the way the processing
   thread reads it, so that a table row says what the command will do. */
#include "insidehost.h"
#include "params/params.h"
#include "shell/values/readseek.h"
#include "shell/values/readvalue.h"
#include "shell/state.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace melodeck;
using insidetest::printedlines;

namespace {

/* A request's outcome: its result, its lines and what it queued. */
struct outcome {
    // What setparam returned: 1 in the rows where the command or setting is taken, 0 where it is
    // refused.
    int result;
    std::vector<std::string> lines;
    // Code and text of the commands taken off the queue, oldest first. The text is a copy, so it
    // outlives the command it came from.
    std::vector<std::pair<int, std::string>> queued;
};

// Tests call set(), which runs one setparam and empties the queue again, and hand its outcome to
// expectrefused or expectqueued. With nothing else taking commands out, what setparam queued is
// still there to be looked at.
class typedvalues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-built
        // setup; TearDown is still called.
        ASSERT_TRUE(insidetest::setupinside());
        // Connected, because the playback commands are otherwise refused before their value is
        // looked at, as orderofthechecks shows.
        connection.connstate = MPDCONN_CONNECTED;
        // Values that differ from one another, so that a setting printed for an empty value can be
        // told from its neighbours: 37, 4 and 1.
        connection.volume = 37;
        connection.crossfade = 4;
        connection.consume = true;
    }

    void TearDown() override { insidetest::teardowninside(); }

    outcome set(const std::string &name, const std::string &value)
    {
        // Lines left by an earlier call would otherwise be counted as this one's.
        printedlines.clear();
        outcome o;
        o.result = setparam(name.c_str(), value.c_str());
        o.lines = printedlines;
        // Emptying the queue lets every call start from none, so a row's command can't show up in
        // the next row's outcome, and a long table doesn't run into the queue's limit.
        while (!mpdcommands.empty()) {
            mpdcommand *cmd = mpdcommands.removefirst();
            o.queued.push_back({cmd->code, cmd->arg});
            // removefirst hands the command over, so it is deleted here, after its text has been
            // copied into the outcome.
            delete cmd;
        }
        return o;
    }

    /* Refused with the one line, nothing queued. */
    void expectrefused(const outcome &o, const std::string &line, const std::string &what)
    {
        EXPECT_EQ(o.result, 0) << what;
        // The prefix is put on here, so callers pass the line without it. Comparing whole vectors
        // also fails on a second line.
        EXPECT_EQ(o.lines, std::vector<std::string>{"melodeck: " + line}) << what;
        EXPECT_TRUE(o.queued.empty()) << what;
    }

    /* Queued as code with arg, silently. */
    void expectqueued(const outcome &o, int code, const std::string &arg, const std::string &what)
    {
        EXPECT_EQ(o.result, 1) << what;
        EXPECT_TRUE(o.lines.empty()) << what << ": " << (o.lines.empty() ? "" : o.lines[0]);
        // Fatal, since the next lines index queued[0]. It leaves this helper alone: the calling
        // test goes on with its next row.
        ASSERT_EQ(o.queued.size(), 1u) << what;
        EXPECT_EQ(o.queued[0].first, code) << what;
        EXPECT_EQ(o.queued[0].second, arg) << what;
    }
};

// A null pointer, told apart by address and not by text, so that "" stays free to mean a command
// queued with empty text.
const char *const REFUSED = 0;

}

/* Numbers: leading and trailing blanks dropped, a leading number read as
   it always was, no leading number at all refused. */
TEST_F(typedvalues, numbers)
{
    // The queued text is the value without its outer blanks, not the number read from it: "  3  "
    // becomes "3", but "2x" and "50%" keep their tails for the processing thread to read.
    struct numbercase {
        const char *name;
        int code;
        const char *value;
        const char *queued; /* REFUSED: "error: invalid number: VALUE" */
    } cases[] = {
        {"play", MPDCMD_PLAY, "3", "3"},          {"play", MPDCMD_PLAY, "  3  ", "3"},
        {"play", MPDCMD_PLAY, "", ""},            {"play", MPDCMD_PLAY, "   ", ""},
        {"play", MPDCMD_PLAY, "2x", "2x"},        {"play", MPDCMD_PLAY, "-1", "-1"},
        {"play", MPDCMD_PLAY, "x", REFUSED},      {"play", MPDCMD_PLAY, "-", REFUSED},
        {"play", MPDCMD_PLAY, "+", REFUSED},      {"play", MPDCMD_PLAY, " x3", REFUSED},
        {"play", MPDCMD_PLAY, "\t4\t", "4"},      {"play", MPDCMD_PLAY, "- 4", REFUSED},
        {"vol", MPDCMD_VOL, "50%", "50%"},        {"vol", MPDCMD_VOL, " 40 ", "40"},
        {"vol", MPDCMD_VOL, "abc", REFUSED},      {"vol", MPDCMD_VOL, "+5", "+5"},
        {"vol", MPDCMD_VOL, " -5", "-5"},         {"vol", MPDCMD_VOL, "+", REFUSED},
        {"vol", MPDCMD_VOL, "+x", REFUSED},       {"vol", MPDCMD_VOL, "150", "150"},
        {"xfade", MPDCMD_XFADE, "12s", "12s"},    {"xfade", MPDCMD_XFADE, "s12", REFUSED},
        {"xfade", MPDCMD_XFADE, " 0 ", "0"},      {"xfade", MPDCMD_XFADE, "on", REFUSED},
    };
    for (const numbercase &c : cases) {
        std::string what = std::string(c.name) + " '" + c.value + "'";
        outcome o = set(c.name, c.value);
        // Asked before queued is used as a string, because building a std::string from the null
        // pointer is undefined.
        if (c.queued == REFUSED) {
            // The refusal repeats the value as typed, blanks included: " x3" gives two blanks
            // after the colon.
            expectrefused(o, std::string("error: invalid number: ") + c.value, what);
        } else {
            expectqueued(o, c.code, c.queued, what);
            int n;
            // An empty text holds no number to read. It comes from play with an empty or blank
            // value, which is queued all the same.
            if (c.queued[0]) {
                EXPECT_TRUE(readnumber(c.queued, n)) << what;
            }
        }
    }
    /* Empty, or blanks only, shows the setting. */
    for (const char *value : {"", "  "}) {
        // Unlike play, which queues an empty command, vol and xfade answer an empty value at once
        // from the values SetUp stored.
        EXPECT_EQ(set("vol", value).lines, std::vector<std::string>{"melodeck: 37"});
        EXPECT_EQ(set("xfade", value).lines, std::vector<std::string>{"melodeck: 4"});
    }
}

/* The four modes and pause take 0/1 and the words for them. */
TEST_F(typedvalues, switches)
{
    struct switchcase {
        const char *value;
        // 1 is on and 0 is off. Any number but 0 counts as on, so the typed "2" and "-1" both have
        // 1 here; the typed "-1" has nothing to do with the -1 that marks a refusal.
        int means; /* -1: refused */
    } cases[] = {
        {"1", 1},     {"0", 0},        {"2", 1},       {"-1", 1},     {" 0 ", 0},
        {"on", 1},    {"off", 0},      {"ON", 1},      {"Off", 0},    {" on ", 1},
        {"yes", 1},   {"no", 0},       {"YES", 1},     {"No", 0},     {"true", 1},
        {"false", 0}, {"True", 1},     {"FALSE", 0},   {"\ton", 1},   {"1x", 1},
        {"onx", -1},  {"o", -1},       {"of", -1},     {"y", -1},     {"abc", -1},
        {"-", -1},    {"on off", -1},  {"enabled", -1},
    };
    struct { const char *name; int code; } names[] = {
        {"consume", MPDCMD_CONSUME}, {"random", MPDCMD_RANDOM}, {"repeat", MPDCMD_REPEAT},
        {"single", MPDCMD_SINGLE},   {"pause", MPDCMD_PAUSE},
    };
    for (const auto &name : names) {
        for (const switchcase &c : cases) {
            std::string what = std::string(name.name) + " '" + c.value + "'";
            outcome o = set(name.name, c.value);
            if (c.means < 0) {
                expectrefused(o, std::string("error: invalid number: ") + c.value, what);
                // A refused value has queued nothing that could be read back.
                continue;
            }
            fixedstr trimmed;
            // The word is queued as typed but for its outer blanks: " on " goes on as "on" and
            // "ON" stays "ON". Turning it into on or off is left to readswitch.
            trimblanks(trimmed, c.value);
            expectqueued(o, name.code, trimmed, what);
            int n = -1;
            EXPECT_TRUE(readswitch(trimmed, n)) << what;
            // Compared as on or off, so a row like "2" passes whichever nonzero number readswitch
            // gives for it.
            EXPECT_EQ(n != 0, c.means == 1) << what;
        }
    }
    /* Empty: a mode shows itself, pause toggles. */
    EXPECT_EQ(set("consume", " ").lines, std::vector<std::string>{"melodeck: 1"});
    // Of the modes SetUp turns on consume alone, so 1 above and 0 here show that a mode prints its
    // own setting.
    EXPECT_EQ(set("random", "").lines, std::vector<std::string>{"melodeck: 0"});
    expectqueued(set("pause", ""), MPDCMD_PAUSE, "", "pause alone");
    expectqueued(set("pause", "  "), MPDCMD_PAUSE, "", "pause blanks");
}

/* consume and single take "oneshot" too, in any case; the other modes and
   pause do not. */
TEST_F(typedvalues, oneshot)
{
    for (const char *value : {"oneshot", "ONESHOT", " OneShot "}) {
        for (const auto &name : {std::make_pair("consume", MPDCMD_CONSUME), std::make_pair("single", MPDCMD_SINGLE)}) {
            std::string what = std::string(name.first) + " '" + value + "'";
            fixedstr trimmed;
            trimblanks(trimmed, value);
            // The case typed is kept in the queue, so " OneShot " waits as "OneShot" and it is
            // readmode that has to ignore case.
            expectqueued(set(name.first, value), name.second, trimmed, what);
            int n = -1;
            EXPECT_TRUE(readmode(trimmed, n)) << what;
            EXPECT_EQ(n, MPDMODE_ONESHOT) << what;
        }
        for (const char *name : {"random", "repeat", "pause"})
            expectrefused(set(name, value), std::string("error: invalid number: ") + value, name);
    }
    // The word has to match whole: neither its beginning nor the word with something behind it
    // will do.
    for (const char *value : {"one", "oneshot1", "once"})
        expectrefused(set("single", value), std::string("error: invalid number: ") + value, value);
    /* Numbers are on or off, never one-shot. */
    int n = -1;
    EXPECT_TRUE(readmode("on", n));
    EXPECT_EQ(n, 1);
    // One-shot is shown as 2, yet a typed 2 means on. readmode must therefore not take a number
    // for the mode's own value, and typing back the 2 that was shown does not bring one-shot back.
    EXPECT_TRUE(readmode("2", n));
    EXPECT_EQ(n, MPDMODE_ON);
    EXPECT_TRUE(readmode("off", n));
    EXPECT_EQ(n, MPDMODE_OFF);
    /* Shown as it is cached. */
    connection.single = MPDMODE_ONESHOT;
    EXPECT_EQ(set("single", "").lines, std::vector<std::string>{"melodeck: 2"});
}

/* Every form of a seek, read back as the processing thread will. */
TEST_F(typedvalues, seekforms)
{
    // The form decides the kind: a leading sign makes a SEEK_BY, a colon without a sign a SEEK_TO,
    // a bare number a SEEK_PERCENT. Parts after the first colon have at most two digits and stay
    // below 60, while the first may be larger: "90:00" is 5400, but "1:60" is refused.
    struct seekcase {
        const char *value;
        const char *queued; /* REFUSED: "error: invalid number: VALUE" */
        // Not looked at in refused rows, and neither is amount.
        seekkind kind;
        // A percentage from 0 to 100, or seconds, signed for SEEK_BY: "1:02:03" is 3600 + 120 + 3
        // = 3723 and "-1:30" is -90. A relative seek too large for an int is held at the limit,
        // -2147483647, where a percentage too large is refused.
        int amount;
    } cases[] = {
        {"50", "50", SEEK_PERCENT, 50},          {"0", "0", SEEK_PERCENT, 0},
        {"100", "100", SEEK_PERCENT, 100},       {"101", REFUSED, SEEK_PERCENT, 0},
        {"200", REFUSED, SEEK_PERCENT, 0},       {"50%", "50%", SEEK_PERCENT, 50},
        {" 50 ", "50", SEEK_PERCENT, 50},        {"", "", SEEK_PERCENT, 0},
        {"  ", "", SEEK_PERCENT, 0},             {"99999999999", REFUSED, SEEK_PERCENT, 0},
        {"1:30", "1:30", SEEK_TO, 90},           {"0:05", "0:05", SEEK_TO, 5},
        {"1:5", "1:5", SEEK_TO, 65},             {"90:00", "90:00", SEEK_TO, 5400},
        {"1:02:03", "1:02:03", SEEK_TO, 3723},   {" 2:00 ", "2:00", SEEK_TO, 120},
        {"1:60", REFUSED, SEEK_TO, 0},           {"1:005", REFUSED, SEEK_TO, 0},
        {"1:", REFUSED, SEEK_TO, 0},             {":30", REFUSED, SEEK_TO, 0},
        {"1:2:3:4", REFUSED, SEEK_TO, 0},        {"1:30x", REFUSED, SEEK_TO, 0},
        {"1::30", REFUSED, SEEK_TO, 0},          {"1:60:00", REFUSED, SEEK_TO, 0},
        {"+10", "+10", SEEK_BY, 10},             {"-10", "-10", SEEK_BY, -10},
        {" -10 ", "-10", SEEK_BY, -10},          {"+10s", "+10s", SEEK_BY, 10},
        {"-1:30", "-1:30", SEEK_BY, -90},        {"+0:05", "+0:05", SEEK_BY, 5},
        {"+500", "+500", SEEK_BY, 500},          {"-99999999999", "-99999999999", SEEK_BY, -2147483647},
        {"+", REFUSED, SEEK_BY, 0},              {"-", REFUSED, SEEK_BY, 0},
        {"abc", REFUSED, SEEK_BY, 0},            {"x50", REFUSED, SEEK_BY, 0},
        {"+-5", REFUSED, SEEK_BY, 0},            {"- 5", REFUSED, SEEK_BY, 0},
    };
    for (const seekcase &c : cases) {
        std::string what = std::string("seek '") + c.value + "'";
        outcome o = set("seek", c.value);
        if (c.queued == REFUSED) {
            expectrefused(o, std::string("error: invalid number: ") + c.value, what);
            continue;
        }
        expectqueued(o, MPDCMD_SEEK, c.queued, what);
        // No row expects -1 with SEEK_BY, so a readseek that returned true without filling seek in
        // would fail below.
        seekvalue seek = {SEEK_BY, -1};
        EXPECT_TRUE(readseek(c.queued, seek)) << what;
        EXPECT_EQ(seek.kind, c.kind) << what;
        EXPECT_EQ(seek.amount, c.amount) << what;
    }
}

/* The settings set on the host thread at once, in every state. */
TEST_F(typedvalues, settings)
{
    // verbose takes the on and off words as well as numbers and drops a minus sign (" -4 " stores
    // 4); reconnect takes numbers alone, so "on" is refused there.
    struct settingcase {
        const char *name;
        const char *value;
        int stored; /* -1: refused, the setting unchanged */
    } cases[] = {
        {"verbose", "3", 3},    {"verbose", " -4 ", 4}, {"verbose", "on", 1},    {"verbose", "OFF", 0},
        {"verbose", "yes", 1},  {"verbose", "x", -1},   {"verbose", "-", -1},    {"verbose", "offx", -1},
        {"reconnect", "5", 5},  {"reconnect", " 7 ", 7}, {"reconnect", "9s", 9}, {"reconnect", "soon", -1},
        {"reconnect", "+", -1}, {"reconnect", "on", -1},
    };
    // Run in both states because these settings don't need a connection: the "not connected"
    // refusal must not appear.
    for (int state : {MPDCONN_CONNECTED, MPDCONN_DISCONNECTED}) {
        connection.connstate = state;
        for (const settingcase &c : cases) {
            std::string what = std::string(c.name) + " '" + c.value + "'";
            // Any name but "verbose" is taken for reconnect, so a row for a third setting needs a
            // choice of its own here.
            int &field = strcmp(c.name, "verbose") == 0 ? connection.verbose : connection.reconnect;
            // No row stores 2, so a setting written by mistake and one not written at all both
            // show.
            field = 2;
            outcome o = set(c.name, c.value);
            EXPECT_TRUE(o.queued.empty()) << what;
            if (c.stored < 0) {
                expectrefused(o, std::string("error: invalid number: ") + c.value, what);
                EXPECT_EQ(field, 2) << what;
            } else {
                EXPECT_EQ(o.result, 1) << what;
                EXPECT_TRUE(o.lines.empty()) << what;
                EXPECT_EQ(field, c.stored) << what;
            }
        }
        connection.verbose = 6;
        EXPECT_EQ(set("verbose", "  ").lines, std::vector<std::string>{"melodeck: 6"});
    }
}

/* The connect's port, in a state that takes a connect; a refused one
   leaves the settings as they were and queues nothing. */
TEST_F(typedvalues, connectport)
{
    struct portcase {
        const char *value;
        // A leading number is enough, so "6601x" is 6601. With no port typed it is 6600.
        int port; /* -1: refused */
        const char *badtoken;
    } cases[] = {
        {"127.0.0.1 6601", 6601, ""},       {"127.0.0.1 6601x", 6601, ""},
        {"127.0.0.1   6602  ", 6602, ""},   {"127.0.0.1", 6600, ""},
        {"127.0.0.1 +6603", 6603, ""},      {"127.0.0.1 notaport", -1, "notaport"},
        {"127.0.0.1 - secret", -1, "-"},    {"127.0.0.1 x6601 secret", -1, "x6601"},
    };
    for (const portcase &c : cases) {
        std::string what = std::string("connect '") + c.value + "'";
        // Set anew for each row, since an accepted connect leaves the state at MPDCONN_CONNECTING.
        connection.connstate = MPDCONN_DISCONNECTED;
        fixedstrcopy(connection.host, "127.0.0.2");
        // Differs from 6600 too, so the row without a port shows that the default is put in and
        // the old port is not kept.
        connection.port = 4242;
        fixedstrcopy(connection.password, "old");
        outcome o = set("connect", c.value);
        if (c.port < 0) {
            expectrefused(o, std::string("error: invalid number: ") + c.badtoken, what);
            EXPECT_STREQ(connection.host, "127.0.0.2") << what;
            EXPECT_EQ(connection.port, 4242) << what;
            EXPECT_STREQ(connection.password, "old") << what;
            EXPECT_EQ(connection.connstate, MPDCONN_DISCONNECTED) << what;
        } else {
            // The command's text is empty: host and port travel in connection itself, which is why
            // a refused connect must not touch them.
            expectqueued(o, MPDCMD_CONNECT, "", what);
            EXPECT_STREQ(connection.host, "127.0.0.1") << what;
            EXPECT_EQ(connection.port, c.port) << what;
            EXPECT_EQ(connection.connstate, MPDCONN_CONNECTING) << what;
        }
    }
}

/* Not connected comes first, whatever the value; the commands without a
   value ignore whatever is typed. */
TEST_F(typedvalues, orderofthechecks)
{
    // "5" would be accepted when connected and "abc" refused as an invalid number. Both get the
    // same line here, so the state is checked before the value.
    connection.connstate = MPDCONN_DISCONNECTED;
    for (const char *name : {"play", "vol", "seek", "xfade", "consume", "pause", "random"})
        for (const char *value : {"abc", "5", "on", "+"})
            expectrefused(set(name, value), "error: not connected", std::string(name) + " " + value);

    connection.connstate = MPDCONN_CONNECTED;
    struct { const char *name; int code; } ignoring[] = {
        {"volp", MPDCMD_VOLP}, {"volm", MPDCMD_VOLM}, {"next", MPDCMD_NEXT},
        {"prev", MPDCMD_PREV}, {"stop", MPDCMD_STOP}, {"mute", MPDCMD_MUTE},
    };
    // The expected text is empty for every value, so what was typed is dropped and does not reach
    // the queue.
    for (const auto &c : ignoring)
        for (const char *value : {"abc", "5", "+", " "})
            expectqueued(set(c.name, value), c.code, "", std::string(c.name) + " " + value);
}

/* A sub-command's argument without the blanks around it; a folder without
   its trailing '/'. */
TEST_F(typedvalues, subcommandarguments)
{
    // Blanks inside the text stay ("a  b"). add drops every trailing '/' ("Unsorted// " becomes
    // "Unsorted") but keeps a lone "/" and the end of a URL, and save keeps the '/' of "mix/". The
    // gap between move's two positions may be several spaces but not hold a tab.
    struct argcase {
        const char *value;
        int code;
        const char *queued; /* null: refused with refusal */
        const char *refusal;
    } cases[] = {
        {"add rock ", MPDCMD_ADD, "rock", 0},
        {"add  rock", MPDCMD_ADD, "rock", 0},
        {"add \t rock and roll \t", MPDCMD_ADD, "rock and roll", 0},
        {"add Unsorted/", MPDCMD_ADD, "Unsorted", 0},
        {"add Unsorted// ", MPDCMD_ADD, "Unsorted", 0},
        {"add extra/sub/", MPDCMD_ADD, "extra/sub", 0},
        {"add /", MPDCMD_ADD, "/", 0},
        {"add http://127.0.0.1:8000/stream/", MPDCMD_ADD, "http://127.0.0.1:8000/stream/", 0},
        {"add   ", MPDCMD_ADD, 0, "error: missing argument"},
        {"find fj\xF6r ", MPDCMD_FIND, "fj\xF6r", 0},
        {"find  a  b ", MPDCMD_FIND, "a  b", 0},
        {"find /", MPDCMD_FIND, "/", 0},
        {"load  Soir\xE9" "e ", MPDCMD_LOAD, "Soir\xE9" "e", 0},
        {"save mix/ ", MPDCMD_SAVE, "mix/", 0},
        {"save  ", MPDCMD_SAVE, 0, "error: missing argument"},
        /* A position to delete or move is digits alone, so that a typo
           must not delete; blanks around it are dropped as for any
           value, and move's two go on with one blank between. */
        {"del 3", MPDCMD_DEL, "3", 0},
        {"del 3 ", MPDCMD_DEL, "3", 0},
        {"del  3", MPDCMD_DEL, "3", 0},
        {"del 3-4 ", MPDCMD_DEL, "3-4", 0},
        {"del  2x", MPDCMD_DEL, 0, "error: invalid song position"},
        {"del 3 -4", MPDCMD_DEL, 0, "error: invalid song position"},
        {"move 0 1 ", MPDCMD_MOVE, "0 1", 0},
        {"move 0  1", MPDCMD_MOVE, "0 1", 0},
        {"move  10 \t 2 ", MPDCMD_MOVE, 0, "error: invalid song position"},
        {"move  10   2 ", MPDCMD_MOVE, "10 2", 0},
        {"clear  x", MPDCMD_CLEAR, "", 0},
    };
    for (const argcase &c : cases) {
        std::string what = std::string("queue '") + c.value + "'";
        outcome o = set("queue", c.value);
        // Asks for null, not for empty: clear's row has "" and so must be queued, with its
        // argument dropped.
        if (c.queued)
            expectqueued(o, c.code, c.queued, what);
        else
            expectrefused(o, c.refusal, what);
    }
}
