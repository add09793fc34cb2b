/* The server's audio outputs and its library rescan from the game, against
   a real mpd with two null outputs, checked with mpc: "outputs", "output
   ID [0/1]", "update [PATH]" and their queries; another client's switch
   seen at once; what setparam and the server refuse. */
#include "musichost.h"

#include <sstream>

using namespace paramtest;
using namespace musictest;

namespace {

class serverextras : public queueeditbase {
protected:
    void SetUp() override
    {
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }


    using queueeditbase::run;
    /* name with value, which setparam accepts silently; then what the
       processing thread printed for it. */
    std::vector<printed> run(const char *name, const std::string &value)
    {
        size_t from = host.linecount();
        setoutcome r = set(name, value.c_str());
        EXPECT_EQ(r.result, 1) << name << " " << value;
        EXPECT_TRUE(r.lines.empty()) << name << " " << value;
        return fenced(from);
    }

    /* mpc's view: "on" or "off" for each output, by id. */
    std::string mpcoutputs()
    {
        std::stringstream out(server.mpc({"outputs"}));
        std::string line, view;
        while (std::getline(out, line)) {
            if (!view.empty()) view += " ";
            view += line.find("is enabled") != std::string::npos ? "on" : "off";
        }
        return view;
    }
};

}

TEST_F(serverextras, listsandswitchestheoutputs)
{
    /* Read once connected, before anything asks. */
    EXPECT_TRUE(waitanswer("outputs", "", "2"));
    EXPECT_EQ(answer("output", "0"), "1");
    EXPECT_EQ(answer("output", "1"), "1");
    EXPECT_EQ(run("outputs", ""), (std::vector<printed>{info("0: null (on)"), info("1: spare (on)")}));

    struct switchcase {
        const char *value;
        const char *line;
        const char *view; /* mpc's, output 0 then 1 */
    } cases[] = {
        {"1 0", "1: spare (off)", "on off"}, {"1", "1: spare (on)", "on on"},  {"1", "1: spare (off)", "on off"},
        {"1 1", "1: spare (on)", "on on"},   {" 0  0 ", "0: null (off)", "off on"}, {"0 0", "0: null (off)", "off on"},
        {"0 1", "0: null (on)", "on on"},
        /* A switch as the play modes read it. */
        {"1 off", "1: spare (off)", "on off"}, {"1 ON", "1: spare (on)", "on on"}, {"1 0 ", "1: spare (off)", "on off"},
        {"1 2", "1: spare (on)", "on on"},
    };
    for (const switchcase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(run("output", c.value), std::vector<printed>{info(c.line)}) << host.transcript();
        EXPECT_EQ(mpcoutputs(), c.view);
        /* The cache holds it by the time the line is printed. */
        std::string view = c.view;
        EXPECT_EQ(answer("output", "0"), view.substr(0, view.find(' ')) == "on" ? "1" : "0");
        EXPECT_EQ(answer("output", "1"), view.substr(view.find(' ') + 1) == "on" ? "1" : "0");
    }

    /* Another client's switches, each seen at once by the query. */
    server.mpc({"disable", "2"});
    EXPECT_TRUE(waitanswer("output", "1", "0"));
    server.mpc({"toggleoutput", "1"});
    EXPECT_TRUE(waitanswer("output", "0", "0"));
    server.mpc({"enable", "1"});
    server.mpc({"enable", "2"});
    EXPECT_TRUE(waitanswer("output", "0", "1"));
    EXPECT_TRUE(waitanswer("output", "1", "1"));
    EXPECT_EQ(answer("outputs"), "2");
}

TEST_F(serverextras, anunknownoutputisrefused)
{
    EXPECT_TRUE(waitanswer("outputs", "", "2"));
    size_t from = host.linecount();
    EXPECT_EQ(run("output", "7 1"),
              std::vector<printed>{threaderror("mpd command error (cmd: 36) (No such audio output)")});
    EXPECT_EQ(run("output", "2147483647"),
              std::vector<printed>{threaderror("mpd command error (cmd: 36) (No such audio output)")});
    EXPECT_EQ(answer("connect"), "1");
    EXPECT_FALSE(host.hasline("disconnected from mpd", from)) << host.transcript();
    EXPECT_EQ(mpcoutputs(), "on on");

    struct badvalue {
        const char *value;
        const char *reply;
    } refused[] = {
        {"", "error: missing argument"},     {"   ", "error: invalid output"},
        {"x", "error: invalid output"},      {"-1", "error: invalid output"},
        {"1x", "error: invalid output"},     {"2147483648", "error: invalid output"},
        {"1 x", "error: invalid number: 1 x"}, {"1 -", "error: invalid number: 1 -"},
        {"1 maybe", "error: invalid number: 1 maybe"},
    };
    for (const badvalue &c : refused) {
        setoutcome r = set("output", c.value);
        EXPECT_EQ(r.result, 0) << c.value;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(c.reply)}) << c.value;
    }
    for (const char *arg : {"", "7", "x", "1 1", "-1", "2147483648"}) {
        getoutcome a = get("output", arg);
        EXPECT_EQ(a.answer, "error: invalid output") << arg;
        EXPECT_TRUE(a.lines.empty()) << arg;
    }
    EXPECT_EQ(mpcoutputs(), "on on");
}

namespace {

testsupport::mpdserveroptions ownlibrary()
{
    testsupport::mpdserveroptions o;
    o.ownlibrary = true;
    return o;
}

class rescan : public queueeditbase {
protected:
    rescan() : queueeditbase(ownlibrary()) {}
    void SetUp() override
    {
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    /* "update" with value; its lines up to "library updated", which comes
       once the server reports the job done. */
    std::vector<std::string> update(const std::string &value)
    {
        size_t from = host.linecount();
        setoutcome r = set("update", value.c_str());
        EXPECT_EQ(r.result, 1) << value;
        EXPECT_TRUE(r.lines.empty()) << value;
        EXPECT_TRUE(host.waitline("melodeck: library updated", from)) << host.transcript();
        std::vector<std::string> texts = host.texts(from), out;
        for (const std::string &t : texts) {
            if (t.find("updat") != std::string::npos) out.push_back(t);
            if (t == "melodeck: library updated") break;
        }
        return out;
    }

    size_t songsin(const std::string &folder)
    {
        std::stringstream out(server.mpc({"listall", folder}));
        size_t n = 0;
        for (std::string line; std::getline(out, line);) n++;
        return n;
    }
};

}

TEST_F(rescan, updatesthelibraryandafolder)
{
    const std::vector<std::string> done = {"melodeck: updating the library", "melodeck: library updated"};
    EXPECT_EQ(answer("update"), "0");
    EXPECT_EQ(update(""), done);
    EXPECT_EQ(update("   "), done);
    EXPECT_TRUE(waitanswer("update", "", "0"));

    /* A song copied in meanwhile is found by the rescan of its folder, and
       only then. */
    testsupport::runresult copied = testsupport::runprogram(
        {"cp", server.musicfolder() + "/01-first.flac", server.musicfolder() + "/extra/08-eighth.flac"});
    ASSERT_EQ(copied.status, 0) << copied.out;
    EXPECT_EQ(songsin("extra"), 2u);
    EXPECT_EQ(update(" extra "), done);
    EXPECT_EQ(songsin("extra"), 3u);
    EXPECT_TRUE(waitanswer("update", "", "0"));

    /* A folder the library does not have: a job that finds nothing, and
       its end told all the same. */
    EXPECT_EQ(update("nosuch"), done);
    EXPECT_EQ(songsin(""), 8u);
    EXPECT_TRUE(waitanswer("update", "", "0"));
}
