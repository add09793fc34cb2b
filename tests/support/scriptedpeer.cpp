/*
 * Plays the server's side of an MPD conversation on a loopback port, with answers that a test
 * scripts by command. One thread accepts and serves connections one after another. Each whole line
 * received is recorded, looked up in the rules, and answered by the first matching rule or by a
 * small imitation of mpd. Tests run on other threads: they add rules, open gates and wait on the
 * log, all under one mutex and one condition variable. What the client sends while an answer is
 * held or pushed goes into a side buffer, which the serving loop joins to its own before it looks
 * for the next line. Stopping needs both a flag for the condition variable waits and a byte in a
 * pipe for the polls.
 */
#include "scriptedpeer.h"

#include "deadline.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A peer that could not be set up ends the whole test program, so the code after each call in the
// constructor may rely on its success.
void fatal(const char *what)
{
    perror(what);
    abort();
}

// Blocks until the kernel has taken the whole text, as send may take a part at a time.
// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// kill the test process.
void sendall(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return; /* the client went away; its read will say so */
        done += n;
    }
}

// The command must be the line's first whole words: "idle" matches "idle" and "idle player", not
// "idleness". Once the prefix is equal and the sizes differ the line is longer, so the index in
// the second test is within it.
bool matches(const std::string &line, const std::string &command)
{
    if (line.compare(0, command.size(), command) != 0) return false;
    return line.size() == command.size() || line[command.size()] == ' ';
}

std::string defaultanswer(const std::string &line)
{
    if (line == "status") return scriptedpeer::statusreply();
    return "OK\n";
}

/* A made answer that is a reply like answer()'s: text alone, sent at
   once, the connection served on. */
bool plain(const peeranswer &a)
{
    // The text is not looked at, so the result is the same after respond has swapped it out into
    // the reply.
    return a.piece.empty() && a.repeat == 0 && a.tail.empty() && a.dripms == 0 && a.after == peeranswer::SERVE;
}

bool endswith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}

scriptedpeer::scriptedpeer(const std::string &g) : greeting(g)
{
    // The pipe's read end sits in the serving thread's polls beside the socket, so that the
    // destructor can end a poll that has no time-out.
    if (pipe(wakepipe) != 0) fatal("scriptedpeer: pipe");
    listenfd = socket(AF_INET, SOCK_STREAM, 0);
    if (listenfd < 0) fatal("scriptedpeer: socket");
    int on = 1;
    setsockopt(listenfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    if (bind(listenfd, (sockaddr *)&addr, sizeof addr) != 0) fatal("scriptedpeer: bind");
    if (listen(listenfd, 8) != 0) fatal("scriptedpeer: listen");
    socklen_t len = sizeof addr;
    if (getsockname(listenfd, (sockaddr *)&addr, &len) != 0) fatal("scriptedpeer: getsockname");
    listenport = ntohs(addr.sin_port);
    // Started last, since the thread uses the pipe and the listening socket at once. A client may
    // connect as soon as the constructor returns: the kernel queues it until the thread accepts.
    server = std::thread([this] { serve(); });
}

scriptedpeer::~scriptedpeer()
{
    {
        // Wakes a thread waiting at a gate, which the pipe alone would not reach. The flag is set
        // under the lock so that a waiter cannot miss it between its test and its sleep.
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        changed.notify_all();
    }
    // The byte is not read by anyone, so the pipe stays readable and each later poll also returns
    // at once.
    if (write(wakepipe[1], "x", 1) != 1) perror("scriptedpeer: wake");
    // The descriptors are closed after the join because the thread polls them until it ends.
    server.join();
    close(listenfd);
    close(wakepipe[0]);
    close(wakepipe[1]);
}

std::string scriptedpeer::connectvalue() const
{
    return "127.0.0.1 " + std::to_string(listenport);
}

void scriptedpeer::addrule(const std::string &command, action what, const std::string &reply, int times,
                           int gate, int everyms)
{
    // Rules may be added while the peer is serving; the lock keeps the vector from growing under
    // findrule.
    std::lock_guard<std::mutex> hold(lock);
    rules.push_back(rule{command, what, reply, times, gate, everyms, nullptr});
}

void scriptedpeer::answer(const std::string &command, const std::string &reply, int times)
{
    // Gate -1 stands for no gate; only held and frozen rules carry a real index.
    addrule(command, ANSWER, reply, times, -1);
}

void scriptedpeer::answerwith(const std::string &command,
                              const std::function<peeranswer(const std::string &)> &make, int times)
{
    std::lock_guard<std::mutex> hold(lock);
    rules.push_back(rule{command, MAKE, "", times, -1, 0, make});
}

void scriptedpeer::answerpromptly()
{
    std::lock_guard<std::mutex> hold(lock);
    prompt = true;
}

void scriptedpeer::hang(const std::string &command, int times)
{
    addrule(command, HANG, "", times, -1);
}

void scriptedpeer::drop(const std::string &command, int times)
{
    addrule(command, DROP, "", times, -1);
}

void scriptedpeer::trickle(const std::string &command, const std::string &piece, int everyms, int times)
{
    addrule(command, TRICKLE, piece, times, -1, everyms);
}

int scriptedpeer::hold(const std::string &command, const std::string &reply, int times)
{
    int gate;
    {
        // The gate is made before its rule, so the serving thread cannot find a rule whose gate
        // does not exist yet. The inner block gives the lock back first, as addrule takes the same
        // mutex. Gates of all kinds share one numbering: the first is 0, the next 1.
        std::lock_guard<std::mutex> hold(lock);
        gate = (int)gates.size();
        gates.emplace_back();
    }
    addrule(command, HOLD, reply, times, gate);
    return gate;
}

int scriptedpeer::freeze(const std::string &command, int times)
{
    int gate;
    {
        std::lock_guard<std::mutex> hold(lock);
        gate = (int)gates.size();
        gates.emplace_back();
    }
    addrule(command, FREEZE, "", times, gate);
    return gate;
}

int scriptedpeer::holdgreeting(int from)
{
    std::lock_guard<std::mutex> hold(lock);
    greetgate = (int)gates.size();
    // Compared with the count of accepted connections, which already includes the current one:
    // from 2 greets the first connection at once and holds the second and later ones.
    greetfrom = from;
    gates.emplace_back();
    return greetgate;
}

bool scriptedpeer::waitheld(int gate) const
{
    // The held count only grows, so this stays true after the gate was released. False means that
    // nothing reached the gate before the deadline.
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(DEADLINE_MS),
                            [&] { return gates.at(gate).held > 0; });
}

void scriptedpeer::release(int gate)
{
    std::lock_guard<std::mutex> hold(lock);
    // An opened gate is not closed again: later commands under the same rule pass it without
    // waiting. A number that no gate has makes at() throw.
    gates.at(gate).open = true;
    changed.notify_all();
}

// The fields go in just before the final OK, so each one given has to end with its own newline.
std::string scriptedpeer::statusreply(const std::string &fields)
{
    return "volume: 50\n"
           "repeat: 0\n"
           "random: 0\n"
           "single: 0\n"
           "consume: 0\n"
           "playlist: 1\n"
           "playlistlength: 0\n"
           "mixrampdb: 0.000000\n"
           "state: stop\n" +
           fields + "OK\n";
}

peerlog scriptedpeer::log() const
{
    // Returns a copy, which the serving thread cannot change while the test looks at it.
    std::lock_guard<std::mutex> hold(lock);
    return seen;
}

bool scriptedpeer::waitfor(const std::function<bool(const peerlog &)> &done) const
{
    // The predicate runs with the lock held, so it must work from the log it is given; a call from
    // it to log() or release() would lock the mutex twice.
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(DEADLINE_MS), [&] { return done(seen); });
}

bool scriptedpeer::waitreceived(const std::string &line, size_t from) const
{
    // Searches the lines taken up for serving, not those merely arrived: a line sent behind a held
    // answer is found once the serving loop gets to it. A caller passes an earlier line count as
    // from to skip older matches.
    return waitfor([&](const peerlog &log) {
        for (size_t i = from; i < log.lines.size(); i++)
            if (log.lines[i] == line) return true;
        return false;
    });
}

void scriptedpeer::record(const std::string &line)
{
    std::lock_guard<std::mutex> hold(lock);
    seen.lines.push_back(line);
    changed.notify_all();
}

/* pending: what came after the last whole line. */
void scriptedpeer::recordarrival(std::string &pending, const char *data, size_t n)
{
    // Chunks need not end at line ends: "sta" and then "tus\nid" record "status" and leave "id"
    // pending for the next chunk.
    pending.append(data, n);
    std::lock_guard<std::mutex> hold(lock);
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        seen.arrived.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    changed.notify_all();
}

bool scriptedpeer::findrule(const std::string &line, rule &found)
{
    std::lock_guard<std::mutex> hold(lock);
    for (rule &r : rules) {
        // Rules are tried in the order they were added. A count of 0 is used up and a negative one
        // has no limit: after a rule with times 2 has matched twice, the next matching rule or the
        // default answer takes over.
        if (r.times == 0 || !matches(line, r.command)) continue;
        if (r.times > 0) r.times--;
        // Copied out, so that the caller can use the rule after the lock is released, even if a
        // new rule moves the vector's elements.
        found = r;
        return true;
    }
    return false;
}

bool scriptedpeer::holdat(int gate)
{
    std::unique_lock<std::mutex> hold(lock);
    gates[gate].held++;
    changed.notify_all();
    /* What the client sends meanwhile is recorded as it comes (it is
       taken in once the answer went out): a test sees what a client sent
       without waiting for the held answer. */
    while (!gates[gate].open && !stopping) {
        // Input on the socket does not signal the condition variable, so the wait is cut into
        // short turns with a look at the socket after each.
        changed.wait_for(hold, std::chrono::milliseconds(2));
        if (gates[gate].open || stopping || clientfd < 0) continue;
        // Released because recordarrival locks the same mutex.
        hold.unlock();
        readwhileheld();
        hold.lock();
    }
    return !stopping;
}

/* As holdat, but nothing is read meanwhile. */
bool scriptedpeer::frozenat(int gate)
{
    std::unique_lock<std::mutex> hold(lock);
    gates[gate].held++;
    changed.notify_all();
    // What the client sends stays in the kernel's buffers, so a client that sends enough finds its
    // writes blocked, as with a server that has stopped reading.
    changed.wait(hold, [&] { return gates[gate].open || stopping; });
    return !stopping;
}

/* A reset the client sent sets the socket's error; a close it made in
   the ordinary way leaves the error clear. */
bool scriptedpeer::resetbyclient()
{
    int error = 0;
    socklen_t len = sizeof error;
    // Reading SO_ERROR also clears it, so one reset is counted once.
    if (clientfd < 0 || getsockopt(clientfd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error == 0) return false;
    std::lock_guard<std::mutex> hold(lock);
    seen.resets++;
    changed.notify_all();
    return true;
}

std::string scriptedpeer::takeheldinput()
{
    std::string taken;
    taken.swap(heldinput);
    return taken;
}

void scriptedpeer::readwhileheld()
{
    char chunk[4096];
    pollfd p = {clientfd, POLLIN, 0};
    // A time-out of 0 takes just what is there already, so the caller soon looks at its gate
    // again.
    while (poll(&p, 1, 0) > 0) {
        ssize_t n = recv(clientfd, chunk, sizeof chunk, 0);
        // Forgetting the descriptor stops further reads during this hold; the connection itself is
        // still open and is closed by serve.
        if (n <= 0) {
            /* the end is the serving loop's to see */
            clientfd = -1;
            return;
        }
        recordarrival(arriving, chunk, (size_t)n);
        heldinput.append(chunk, (size_t)n);
    }
}

/* Before the greeting of the connection just accepted: waits at the
   greeting's gate when it holds this connection.  False when the client
   closed meanwhile (its time-out) or the peer is stopping.  The client
   sends nothing before the greeting, so anything readable is its end. */
bool scriptedpeer::greetingheld(int fd)
{
    std::unique_lock<std::mutex> hold(lock);
    if (greetgate < 0 || seen.accepted < greetfrom) return true;
    int gate = greetgate;
    gates[gate].held++;
    changed.notify_all();
    while (!gates[gate].open) {
        if (stopping) return false;
        changed.wait_for(hold, std::chrono::milliseconds(20));
        pollfd p = {fd, POLLIN, 0};
        // Polled with the lock held, which is harmless to waiting tests as a time-out of 0 does
        // not block.
        if (poll(&p, 1, 0) > 0) return false;
    }
    return true;
}

/* The answer to one command: false when the peer is stopping.  An empty
   reply is no answer at all; a made answer that is not plain comes in
   made, the reply empty. */
bool scriptedpeer::respond(const std::string &line, std::string &reply, bool &drop, int &tricklems,
                           peeranswer &made)
{
    drop = false;
    tricklems = 0;
    // The caller reuses these variables for the commands of a list, so nothing of the previous
    // answer may remain.
    made = peeranswer();
    rule r;
    if (!findrule(line, r)) {
        defaultreply(line, reply);
        return true;
    }
    switch (r.what) {
    case ANSWER:
        reply = r.reply;
        break;
    case HANG:
        reply.clear();
        break;
    case DROP:
        drop = true;
        reply.clear();
        break;
    case HOLD:
        if (!holdat(r.gate)) return false;
        // An empty reply here means the default answer once the gate opens, unlike in an ANSWER
        // rule, where it means silence. It comes from defaultanswer, so a held "idle" is answered
        // OK and does not enter the idle state.
        reply = r.reply.empty() ? defaultanswer(line) : r.reply;
        break;
    case TRICKLE:
        reply = r.reply;
        tricklems = r.everyms;
        break;
    case FREEZE:
        if (!frozenat(r.gate)) return false;
        // A client that gave up with a reset during the freeze gets no answer, and its connection
        // ends here.
        if (resetbyclient()) {
            drop = true;
            reply.clear();
            break;
        }
        defaultreply(line, reply);
        break;
    case MAKE:
        // Runs on the serving thread without the lock, so the function may call the peer's own
        // methods.
        made = r.make(line);
        reply.clear();
        if (plain(made)) reply.swap(made.text);
        break;
    }
    return true;
}

/* As mpd: idle answers when something changes (never, here) or when
   noidle ends it; a noidle outside idle gets no answer. */
void scriptedpeer::defaultreply(const std::string &line, std::string &reply)
{
    if (matches(line, "idle")) {
        idling = true;
        reply.clear();
    } else if (line == "noidle") {
        reply = idling ? "OK\n" : "";
        idling = false;
    } else {
        reply = defaultanswer(line);
    }
}

/* Writes data as the client takes it, what it sends meanwhile recorded
   and kept for the serving loop: false when the client closed or the
   peer is stopping. */
bool scriptedpeer::push(int fd, const char *data, size_t n)
{
    char chunk[4096];
    while (n > 0) {
        // Waits for both directions at once: a client that goes on sending before it reads the
        // answer would otherwise block, and this side with it.
        pollfd fds[2] = {{fd, POLLIN | POLLOUT, 0}, {wakepipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return false;
        // Input is taken before errors are looked at, so what the client sent just before closing
        // is still recorded.
        if (fds[0].revents & POLLIN) {
            ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got == 0) return false;
            if (got > 0) {
                recordarrival(arriving, chunk, (size_t)got);
                heldinput.append(chunk, (size_t)got);
            }
        }
        if (fds[0].revents & (POLLERR | POLLHUP)) return false;
        if (fds[0].revents & POLLOUT) {
            ssize_t put = send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (put > 0) {
                data += put;
                n -= (size_t)put;
            }
        }
    }
    return true;
}

/* ms milliseconds of the client's input taken as push takes it: false
   when the client closed or the peer is stopping. */
bool scriptedpeer::pause(int fd, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char chunk[4096];
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        // Input wakes the poll early, so the rest is worked out anew from the fixed end: with 100
        // ms asked and input after 30, the next poll waits up to 70.
        long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        if (left <= 0) return true;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakepipe[0], POLLIN, 0}};
        if (poll(fds, 2, (int)left) < 0) continue;
        if (fds[1].revents) return false;
        if (fds[0].revents) {
            ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
            if (got > 0) {
                recordarrival(arriving, chunk, (size_t)got);
                heldinput.append(chunk, (size_t)got);
            }
        }
    }
}

/* Reads nothing, answers nothing, until the client closes (what it sent
   unread, its end is a hang-up) or the peer stops. */
void scriptedpeer::stall(int fd)
{
    for (;;) {
        // Waiting for POLLIN here would return at once, over and over, as soon as unread input lay
        // in the socket; POLLRDHUP reports just the client's end.
        pollfd fds[2] = {{fd, POLLRDHUP, 0}, {wakepipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents || fds[0].revents) return;
    }
}

/* A made answer that is not plain: false when the connection is to end. */
bool scriptedpeer::deliver(int fd, const peeranswer &made)
{
    // The parts go out in the order text, repeated piece, tail: "a\n", then "b\n" twice, then
    // "OK\n" arrive as "a\nb\nb\nOK\n". With a drip time the text goes byte by byte, with a pause
    // after each.
    if (made.dripms > 0) {
        for (size_t i = 0; i < made.text.size(); i++)
            if (!push(fd, made.text.data() + i, 1) || !pause(fd, made.dripms)) return false;
    } else if (!push(fd, made.text.data(), made.text.size())) {
        return false;
    }
    // A negative repeat has no count to reach; the loop then ends when push reports the client
    // gone or the peer stopping.
    for (long k = 0; made.repeat < 0 || k < made.repeat; k++)
        if (!push(fd, made.piece.data(), made.piece.size())) return false;
    if (!push(fd, made.tail.data(), made.tail.size())) return false;
    if (made.after == peeranswer::STALL) stall(fd);
    return made.after == peeranswer::SERVE;
}

/* Sends piece every everyms until the client closes or the peer stops;
   what the client sends meanwhile is recorded and not answered. */
void scriptedpeer::trickleto(int fd, const std::string &piece, int everyms)
{
    std::string buffer, arriving;
    char chunk[4096];
    for (;;) {
        // A failed send is not reported here; the poll and recv below find the client's end.
        sendall(fd, piece);
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakepipe[0], POLLIN, 0}};
        if (poll(fds, 2, everyms) < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents) {
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            recordarrival(arriving, chunk, n);
            buffer.append(chunk, n);
            size_t end;
            while ((end = buffer.find('\n')) != std::string::npos) {
                record(buffer.substr(0, end));
                buffer.erase(0, end + 1);
            }
        }
    }
}

bool scriptedpeer::waitreadable(int fd)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakepipe[0], POLLIN, 0}};
    for (;;) {
        int n = poll(fds, 2, -1);
        if (n < 0) continue;
        // The wake pipe is looked at first, so stopping wins over a client that is also ready.
        if (fds[1].revents) return false;
        if (fds[0].revents) return true;
    }
}

void scriptedpeer::serve()
{
    while (waitreadable(listenfd)) {
        int fd = accept(listenfd, nullptr, nullptr);
        if (fd < 0) continue;
        {
            std::lock_guard<std::mutex> hold(lock);
            // Counted before the greeting, as greetingheld compares this number with its own
            // threshold.
            seen.accepted++;
            changed.notify_all();
        }
        // Nothing else is accepted until this returns: a second client can connect meanwhile, but
        // gets no greeting before the first connection has ended.
        serveconnection(fd);
        close(fd);
        std::lock_guard<std::mutex> hold(lock);
        // Counted after the close, so a test that sees the number rise knows that the descriptor
        // is closed.
        seen.closed++;
        changed.notify_all();
        if (stopping) return;
    }
}

void scriptedpeer::serveconnection(int fd)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        int on = 1;
        // Read once for each connection, so answerpromptly affects those accepted after it.
        // Without Nagle's algorithm a small answer does not wait for the client to acknowledge the
        // one before.
        if (prompt) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    if (!greetingheld(fd)) return;
    if (!greeting.empty()) sendall(fd, greeting);
    std::string buffer;
    // An unfinished line of the previous connection must not run into the first one of this.
    arriving.clear();
    heldinput.clear();
    clientfd = fd;
    bool inlist = false, listok = false;
    idling = false;
    std::vector<std::string> listed;
    char chunk[4096];
    while (waitreadable(fd)) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        recordarrival(arriving, chunk, n);
        buffer.append(chunk, n);
        size_t end;
        // Input taken during a hold or a push is joined on before each search. It came after what
        // the buffer holds, so the order is kept; and as it is gone from the socket, waiting for
        // the socket first could leave it unserved.
        while ((end = (buffer += takeheldinput()).find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            record(line);
            // Listed commands are recorded on arrival, but their rules are looked up when the list
            // ends, so a rule added in between still counts.
            if (inlist && line != "command_list_end") {
                listed.push_back(line);
                continue;
            }
            if (line == "command_list_begin" || line == "command_list_ok_begin") {
                inlist = true;
                listok = line == "command_list_ok_begin";
                listed.clear();
                continue;
            }
            std::string out, reply;
            peeranswer made;
            bool drop = false;
            int tricklems = 0;
            if (inlist) {
                /* As mpd, each listed command's answer goes out before the
                   next one runs: a client reads the first while a later
                   one is held. */
                inlist = false;
                bool ended = false;
                for (const std::string &cmd : listed) {
                    if (!respond(cmd, reply, drop, tricklems, made)) return;
                    if (drop) return;
                    // An empty reply with a made answer that is not plain goes out through
                    // deliver. Even if the connection is served on, the rest of the list is
                    // skipped and no closing OK follows.
                    if (reply.empty() && !plain(made)) {
                        if (!deliver(fd, made)) return;
                        ended = true;
                        break;
                    }
                    if (tricklems > 0) {
                        trickleto(fd, reply, tricklems);
                        return;
                    }
                    // An ACK ends a list as it does in mpd: later commands are not run and no OK
                    // follows. An empty reply, from a hang, also ends it, and the client is left
                    // waiting.
                    if (reply.empty() || reply.compare(0, 3, "ACK") == 0) {
                        sendall(fd, reply);
                        ended = true;
                        break;
                    }
                    // Inside a list the single OK gives way to one for the whole: for "status" the
                    // fields lose their "OK\n", get "list_OK\n" if the list was begun with
                    // command_list_ok_begin, and "OK\n" goes out after the last command.
                    if (endswith(reply, "OK\n")) reply.resize(reply.size() - 3);
                    if (listok) reply += "list_OK\n";
                    sendall(fd, reply);
                }
                if (!ended) out = "OK\n";
            } else {
                if (!respond(line, out, drop, tricklems, made)) return;
                if (drop) return;
                // When deliver returns true the answer has gone out already; out is still empty,
                // so nothing more is sent below.
                if (out.empty() && !plain(made) && !deliver(fd, made)) return;
                if (tricklems > 0) {
                    trickleto(fd, out, tricklems);
                    return;
                }
            }
            if (!out.empty()) sendall(fd, out);
        }
    }
}


std::vector<std::string> scriptedpeer::refreshlines()
{
    return {"command_list_ok_begin", "status", "currentsong", "command_list_end"};
}

std::vector<std::string> scriptedpeer::withoutrefreshes(const std::vector<std::string> &lines)
{
    const std::vector<std::string> run = refreshlines();
    /* A slice may begin within a refresh (its end) or end within one (its
       start). */
    size_t begin = 0, end = lines.size();
    // The longest fragment is tried first, and a whole refresh is left to the loop below. Example:
    // "currentsong", "command_list_end", "play", "command_list_ok_begin" gives begin 2 here and
    // end 3 in the next loop, so that "play" alone remains.
    for (size_t k = run.size() - 1; k > 0; k--) {
        if (k <= lines.size() && std::equal(run.end() - k, run.end(), lines.begin())) {
            begin = k;
            break;
        }
    }
    for (size_t k = run.size() - 1; k > 0; k--) {
        // Counting from begin keeps the two cuts from overlapping in a short slice.
        if (begin + k <= end && std::equal(run.begin(), run.begin() + k, lines.end() - k)) {
            end -= k;
            break;
        }
    }
    std::vector<std::string> out;
    for (size_t i = begin; i < end;) {
        // Only a complete run is skipped; its lines in another order or with others between them
        // are copied like the rest.
        if (i + run.size() <= end && std::equal(run.begin(), run.end(), lines.begin() + i)) {
            i += run.size();
            continue;
        }
        out.push_back(lines[i++]);
    }
    return out;
}

}
