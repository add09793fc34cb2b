/* A scripted MPD-protocol peer on 127.0.0.1, for the fault cases a real
 * server will not produce on demand.
 *
 * It listens on a free port from construction on and serves one connection
 * at a time on its own thread, accepting the next when the previous one
 * closed (so the plug-in can reconnect).  Each connection is greeted with
 * the greeting ("OK MPD 0.23.0\n" unless given; an empty greeting is never
 * sent, so the client waits for it until its time-out).  Every line
 * received is recorded, in order, over all connections.
 *
 * Each line is answered by the first rule that matches it, rules being
 * tried in the order they were added.  A rule matches a line that is its
 * command text or begins with its command text and a blank ("play" matches
 * "play" and "play 3", not "playlistinfo 3"; "play 3" matches only that).
 * A rule given a number of times stops matching after that many lines.
 * With no rule, the default answer: statusreply() for "status", none for
 * "idle ..." until "noidle" comes, which then gets "OK\n" (news is a rule:
 * answer("idle", "changed: player\nOK\n", 1)), and "OK\n" for everything
 * else ("currentsong", "password", "playlistinfo N", ...).
 * command_list_begin / command_list_ok_begin ... command_list_end are
 * answered as MPD does, each listed command by its rule or default and
 * sent before the next one runs (an ACK ends the list; a hold holds the
 * rest of it; a trickle or a hang never lets it end).
 *
 * The destructor stops the thread (also one blocked in a hold) and joins
 * it. */
#ifndef MELODECK_TESTS_SCRIPTEDPEER_H
#define MELODECK_TESTS_SCRIPTEDPEER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

/* An answer made for the line it answers (answerwith): text, then piece
   repeat times (a negative repeat: until the client closes), then tail,
   each written as the client takes it, what the client sends meanwhile
   kept for later; text dripped a byte at a time, dripms apart, when
   dripms is set.  Then the peer goes on serving, closes the connection,
   or stalls: reads and answers nothing more until the client closes. */
struct peeranswer {
    enum ending { SERVE, CLOSE, STALL };
    std::string text;
    std::string piece;
    long repeat = 0;
    std::string tail;
    int dripms = 0;
    ending after = SERVE;
};

/* What the peer has seen so far. */
struct peerlog {
    std::vector<std::string> lines; /* without the newline */
    /* The same lines as they came off the socket, before the peer answered
       any of those ahead of them: what a client sent without waiting. */
    std::vector<std::string> arrived;
    int accepted = 0;               /* connections accepted */
    int closed = 0;                 /* connections ended, by either side */
    int resets = 0;                 /* connections a freeze found reset by the
                                       client: what it sent unread, dropped */
};

class scriptedpeer {
public:
    enum { FOREVER = -1 };

    explicit scriptedpeer(const std::string &greeting = "OK MPD 0.23.0\n");
    ~scriptedpeer();
    scriptedpeer(const scriptedpeer &) = delete;
    scriptedpeer &operator=(const scriptedpeer &) = delete;

    int port() const { return listenport; }
    /* The value of the "connect" parameter that reaches this peer. */
    std::string connectvalue() const;

    /* Answer with reply, the whole text with its end ("OK\n",
       "ACK [5@0] {play} some error\n", a status). */
    void answer(const std::string &command, const std::string &reply, int times = FOREVER);
    /* Answer with what make makes of the line, on the peer's thread.  In
       a command list an answer of text alone is taken as answer() takes
       its reply; any other ends the list where it stands. */
    void answerwith(const std::string &command, const std::function<peeranswer(const std::string &)> &make,
                    int times = FOREVER);
    /* Each write of an answer goes out at once (TCP_NODELAY), from the
       next connection on: the peer writes a command list's answer a
       listed command at a time, and each write after the first would
       otherwise wait for the client's delayed acknowledgement, up to
       40 ms, where a server writes the list's answer in one piece. */
    void answerpromptly();
    /* Never answer; keep reading. */
    void hang(const std::string &command, int times = FOREVER);
    /* Close the connection without answering. */
    void drop(const std::string &command, int times = FOREVER);
    /* Hold the answer (reply, or the default answer when empty) until
       release(gate): the way to keep the client busy for as long as a test
       needs.  Returns the gate. */
    int hold(const std::string &command, const std::string &reply = "", int times = 1);
    /* A server stopped (SIGSTOP) at command: from that line on nothing is
       read until release(gate), what the client sends meanwhile staying
       in the socket.  Then, as mpd, a connection the client has reset is
       dropped with what it had not read (counted in resets); otherwise the
       line is answered as by default and the rest read.  Returns the
       gate. */
    int freeze(const std::string &command, int times = 1);
    /* Answer with piece, again and again every everyms milliseconds, for as
       long as the client keeps the connection: a listing that never ends
       ("file: ...\n" pieces), or a server that is alive but never finishes
       its line (one byte a piece), which no time-out of the client ends. */
    void trickle(const std::string &command, const std::string &piece, int everyms, int times = FOREVER);
    /* Hold the greeting of every connection from the from-th on (1 is the
       first) until release(gate), or until the client gives up and closes:
       a server that accepts and greets late or, the gate never released,
       one that never greets.  waitheld tells when a connection waits for
       it.  Returns the gate. */
    int holdgreeting(int from = 1);
    /* Waits until a line is held at the gate; false after the deadline. */
    bool waitheld(int gate) const;
    /* Lets every line held at the gate, and every later one, through. */
    void release(int gate);

    /* The default status: stopped, an empty queue of version 1, volume 50,
       every mode off; fields ("name: value\n" lines) come after the
       defaults and so override them. */
    static std::string statusreply(const std::string &fields = "");

    /* The lines of one refresh's request: the status and the current song
       in one command list. */
    static std::vector<std::string> refreshlines();
    /* lines without every run of refreshlines(), and without the part of
       one that the lines begin or end within. */
    static std::vector<std::string> withoutrefreshes(const std::vector<std::string> &lines);

    peerlog log() const;
    std::vector<std::string> received() const { return log().lines; }
    /* Waits until done(log) holds; false after DEADLINE_MS (deadline.h). */
    bool waitfor(const std::function<bool(const peerlog &)> &done) const;
    /* Waits until a line equal to line is received at index from or later. */
    bool waitreceived(const std::string &line, size_t from = 0) const;

private:
    enum action { ANSWER, HANG, DROP, HOLD, TRICKLE, FREEZE, MAKE };
    struct rule {
        std::string command;
        action what;
        std::string reply;
        int times;
        int gate;
        int everyms;
        std::function<peeranswer(const std::string &)> make;
    };
    struct gatestate {
        int held = 0;
        bool open = false;
    };

    void addrule(const std::string &command, action what, const std::string &reply, int times, int gate,
                 int everyms = 0);
    void serve();
    void serveconnection(int fd);
    bool respond(const std::string &line, std::string &reply, bool &drop, int &tricklems, peeranswer &made);
    void trickleto(int fd, const std::string &piece, int everyms);
    bool deliver(int fd, const peeranswer &made);
    bool push(int fd, const char *data, size_t n);
    bool pause(int fd, int ms);
    void stall(int fd);
    bool findrule(const std::string &line, rule &found);
    bool holdat(int gate);
    bool frozenat(int gate);
    bool resetbyclient();
    void defaultreply(const std::string &line, std::string &reply);
    void readwhileheld();
    std::string takeheldinput();
    bool greetingheld(int fd);
    bool waitreadable(int fd);
    void record(const std::string &line);
    void recordarrival(std::string &pending, const char *data, size_t n);

    std::string greeting;
    bool idling = false; /* the connection served waits in idle */
    /* The connection served (-1 once it ended during a hold), the part of
       a line that came last, and what came during a hold or while a made
       answer went out: the serving thread's alone. */
    int clientfd = -1;
    std::string arriving, heldinput;
    int listenfd = -1;
    int listenport = 0;
    int wakepipe[2] = {-1, -1};

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<rule> rules;
    std::vector<gatestate> gates;
    int greetgate = -1; /* holdgreeting's gate, for connections from greetfrom on */
    int greetfrom = 0;
    peerlog seen;
    bool stopping = false;
    bool prompt = false;

    std::thread server;
};

}

#endif
