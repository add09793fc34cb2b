/* melodeck-host run as a player runs it, on scripts, against a scripted
   peer. */
#include "support/refusingport.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::scriptedpeer;

namespace {

struct hostrun {
    int status;
    std::string out;
};

/* Runs the host with script on its standard input ("-"), its options
   before it.  during runs after the script is written and before the input
   ends. */
hostrun runhost(const std::string &script, const std::string &options = "",
                const std::function<void()> &during = nullptr)
{
    hostrun run{-1, ""};
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return run;
    /* Built before the fork: the test process has threads (a peer's), and
       a child that allocates may wait for ever on a lock one of them held
       at the fork.  Only async-signal-safe calls between fork and exec. */
    std::string command = std::string("exec '") + MELODECK_HOST_PATH + "' --plugin '" + MELODECK_PLUGIN_PATH +
                          "' " + options + " -";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (write(in[1], script.data(), script.size()) != (ssize_t)script.size()) ADD_FAILURE() << "short write";
    if (during) during();
    close(in[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.out.append(buf, n);
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}

TEST(consolehost, printsthethreadslinesbetweenrequestsanddeinitsatquit)
{
    scriptedpeer peer;
    std::string port = std::to_string(peer.port());
    hostrun run = runhost(":params\n"
                          ":canunload\n"
                          "connect " + peer.connectvalue() + "\n"
                          ":wait successfully connected\n"
                          "?connect\n"
                          "nosuchthing\n"
                          ":quit\n"
                          "?connect\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out,
              "= connect disconnect play pause stop next prev seek queue xfade volp volm vol mute consume random "
              "repeat single cp cpfmt\n"
              "= 1\n"
              "info: melodeck: successfully connected to mpd 127.0.0.1:" + port + "\n"
              "= 1\n"
              "error: melodeck: error: unknown parameter nosuchthing\n"
              "host: refused\n");
    /* deinit at quit closed the connection. */
    EXPECT_TRUE(peer.waitfor([](const testsupport::peerlog &log) { return log.closed == 1; }));
}

TEST(consolehost, drainsthelastlinesattheend)
{
    /* The input ends after the thread printed its line and before the host
       read anything more: the host, blocked on its input meanwhile, shows
       the line at the end.  (Once deinit has begun the plug-in prints
       nothing, so the line must be printed before.)  The refresh behind
       the connect, which asks for the current song (the connect itself
       asks only for the status), comes after its line. */
    scriptedpeer peer;
    hostrun run = runhost("connect " + peer.connectvalue() + "\n", "", [&] {
        EXPECT_TRUE(peer.waitreceived("currentsong"));
    });
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "info: melodeck: successfully connected to mpd 127.0.0.1:" + std::to_string(peer.port()) + "\n");
}

TEST(consolehost, deinitinitunloadandloadagain)
{
    hostrun run = runhost("cpfmt %t\n"
                          ":deinit\n"
                          "?cpfmt\n"
                          ":init\n"
                          "?cpfmt\n"
                          ":unload\n"
                          ":load\n"
                          "?cpfmt\n");
    EXPECT_EQ(run.status, 0) << run.out;
    std::string unloaded = std::string("host: unloaded ") + MELODECK_PLUGIN_PATH + "\n";
    EXPECT_EQ(run.out.substr(0, run.out.find(unloaded) + unloaded.size()),
              "= 0\n"
              "host: the plug-in is not running (:init starts it)\n"
              "= %t\n" + unloaded);
    /* A fresh load has the default format again. */
    EXPECT_EQ(run.out.substr(run.out.find(unloaded) + unloaded.size(), 4), "= %s");
}

TEST(consolehost, colourwhenaskedplainotherwise)
{
    hostrun plain = runhost("?nosuch\n", "--plain");
    EXPECT_EQ(plain.out, "error: error: not connected\n= error: not connected\n");
    hostrun colour = runhost("?nosuch\n", "--colour");
    EXPECT_EQ(colour.out, "\033[31merror:\033[0m error: not connected\033[0m\n= error: not connected\033[0m\n");
}

TEST(consolehost, aconnectatstartendsbeforethefirstrequestisread)
{
    /* The connect is held at its password while "play" already waits in
       the pipe: read before the connect ended, it would be refused as not
       connected. */
    scriptedpeer peer;
    int gate = peer.hold("password");
    hostrun run = runhost("play\n", "--init 'connect " + peer.connectvalue() + " secret'", [&] {
        EXPECT_TRUE(peer.waitheld(gate));
        peer.release(gate);
        EXPECT_TRUE(peer.waitreceived("play"));
    });
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "info: melodeck: successfully connected to mpd 127.0.0.1:" + std::to_string(peer.port()) + "\n");
}

TEST(consolehost, afailedconnectatstartisreportedbeforethefirstrequestisread)
{
    /* A server that never greets (the connect's own time-out) and a port
       that refuses at once: either way the requests are read after the
       line that says why. */
    scriptedpeer silent("");
    testsupport::refusingport refusing;
    struct {
        int port;
        std::string why;
    } cases[] = {{silent.port(), "Timeout"}, {refusing.port(), "Connection refused"}};
    for (const auto &c : cases) {
        std::string port = std::to_string(c.port);
        hostrun run = runhost("cpfmt %t\n?cpfmt\n", "--init 'connect 127.0.0.1 " + port + "'");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, "error: melodeck: connection to mpd 127.0.0.1:" + port + " failed (" + c.why + ")\n"
                           "= %t\n");
    }
}
