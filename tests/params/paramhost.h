/* The parameter tests' fixture: the test host, started, and beside it a
 * private mpd server.  Each request is made through the descriptor and
 * comes back with what it printed itself and answered, so a test compares
 * whole replies, whatever the processing thread prints meanwhile. */
#ifndef MELODECK_TESTS_PARAMHOST_H
#define MELODECK_TESTS_PARAMHOST_H

#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace paramtest {

/* A console line as expected: "melodeck: 5" through conprint as an error,
   and so on. */
struct printed {
    int type;
    bool safe;
    std::string text;
};
bool operator==(const printed &a, const printed &b);
void PrintTo(const printed &p, std::ostream *os);

/* Through conprint as MSG_ERROR behind the plug-in's name: every reply of
   setparam. */
printed reply(const std::string &text);
/* Through conprintsafe as MSG_INFO behind the name: the current song. */
printed info(const std::string &text);

/* What one setparam did: its result and the lines it printed itself. */
struct setoutcome {
    int result;
    std::vector<printed> lines;
};

/* What one getparam did: its answers and the lines it printed itself. */
struct getoutcome {
    int answers; /* setresult calls during the call */
    std::string answer;
    std::vector<printed> lines;
};

using testsupport::waituntil;

/* The server's own view, through mpc. */
using testsupport::mpccrossfade;
using testsupport::mpcelapsed;
using testsupport::mpcmode;
using testsupport::mpcmodeline;
using testsupport::mpcposition;
using testsupport::mpcstate;
using testsupport::mpcvolume;

/* State, position, volume, crossfade and modes in one line, to see that
   nothing changed. */
std::string serverview(const testsupport::mpdserver &server);

/* The names of the parameter list. */
std::vector<std::string> parameternames(testsupport::testhost &host);

class paramhost : public ::testing::Test {
protected:
    explicit paramhost(const testsupport::mpdserveroptions &options = testsupport::mpdserveroptions());

    void SetUp() override;

    setoutcome set(const char *name, const char *value = "");
    setoutcome set(const std::string &name, const std::string &value) { return set(name.c_str(), value.c_str()); }
    getoutcome get(const char *name, const char *arg = "");
    getoutcome get(const std::string &name, const std::string &arg) { return get(name.c_str(), arg.c_str()); }
    /* Only the answer; for polling while connected, where getparam prints
       nothing. */
    std::string answer(const char *name, const char *arg = "");

    /* "connect" with value, then the success line and the first refresh
       (connectserver.h). */
    void connect(const std::string &value);
    void connect() { connect(server.connectvalue()); }
    /* "disconnect", then its line. */
    void disconnect();
    /* Wait until getparam(name, arg) answers want. */
    bool waitanswer(const char *name, const char *arg, const std::string &want);

    testsupport::mpdserver server;
    testsupport::testhost host;
};

/* Connected before each test, the queue of five songs stopped. */
class connectedhost : public paramhost {
protected:
    void SetUp() override
    {
        paramhost::SetUp();
        if (!HasFatalFailure()) connect();
    }
};

}

#endif
