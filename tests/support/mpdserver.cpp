#include "support/mpdserver.h"

#include "support/bpdserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

const char PASSWORD[] = "secret";

void sleepms(int ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

std::string findprogram(const std::string &name)
{
    if (name.find('/') != std::string::npos) return name;
    const char *path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dirs, d, ':')) {
        std::string full = (d.empty() ? "." : d) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return name;
}

/* fork and exec with stdin from /dev/null and stdout and stderr on outfd.
   Only async-signal-safe calls between fork and exec: the test process
   has threads.  The child dies with the thread that started it, so no
   server outlives a crashed test. */
pid_t spawn(const std::vector<std::string> &argv, int outfd, const std::string &env = "")
{
    std::vector<char *> envp;
    for (char **e = environ; *e; e++) envp.push_back(*e);
    if (!env.empty()) envp.push_back(const_cast<char *>(env.c_str()));
    envp.push_back(nullptr);
    std::string program = findprogram(argv[0]);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t parent = getpid();

    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        dup2(devnull, 0);
        dup2(outfd, 1);
        dup2(outfd, 2);
        execve(program.c_str(), args.data(), envp.data());
        _exit(127);
    }
    close(devnull);
    return child;
}

int waitchild(pid_t pid)
{
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

/* How long mpd may take to start listening: a bound on hanging. */
enum { START_DEADLINE_MS = 60000 };

/* A loopback port the kernel picked, held by a socket that is bound with
   SO_REUSEADDR and does not listen.  Nobody else gets the port from the
   kernel while it is held (a port picked for a bind to port 0 must be free
   of any binding), yet mpd, which binds with SO_REUSEADDR too, can listen
   on it; and with no server listening a connect is refused, as for a
   server that is gone.  So the port is the server's from before it starts
   until it is destroyed, across kills and restarts. */
int reserveport(int &port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (s < 0 || setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(s, (struct sockaddr *)&a, sizeof a) != 0 || getsockname(s, (struct sockaddr *)&a, &len) != 0) {
        if (s >= 0) close(s);
        throw std::runtime_error("mpdserver: no port to reserve");
    }
    port = ntohs(a.sin_port);
    return s;
}

/* The inode of the listening socket of table (/proc/net/tcp or tcp6)
   whose local address is local, 0 when none. */
unsigned long listenerinode(const char *table, const char *local)
{
    std::ifstream tcp(table);
    std::string row;
    std::getline(tcp, row); /* the heading */
    while (std::getline(tcp, row)) {
        std::stringstream fields(row);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeouts;
        unsigned long inode = 0;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeouts >> inode;
        if (address == local && state == "0A") return inode;
    }
    return 0;
}

/* The inode of the socket listening on 127.0.0.1:port, 0 when none: an
   IPv4 socket, or an IPv6 one bound to 127.0.0.1 mapped (Mopidy's). */
unsigned long listenerinode(int port)
{
    for (int v6 = 0; v6 < 2; v6++) {
        char local[64];
        snprintf(local, sizeof local, "%s0100007F:%04X", v6 ? "0000000000000000FFFF0000" : "", port);
        if (unsigned long inode = listenerinode(v6 ? "/proc/net/tcp6" : "/proc/net/tcp", local)) return inode;
    }
    return 0;
}

/* Whether the process pid holds the socket that listens on 127.0.0.1:port:
   that the server answering there is the one started, not another test's
   or a stranger. */
bool listensitself(pid_t pid, int port)
{
    unsigned long inode = listenerinode(port);
    if (inode == 0) return false;
    std::string want = "socket:[" + std::to_string(inode) + "]";
    for (int fd = 0; fd < 1024; fd++) {
        std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
        char target[64];
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (want == target) return true;
    }
    return false;
}

/* True when an MPD greeting comes from 127.0.0.1:port within 1 s. */
bool greets(int port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = false;
    if (connect(s, (struct sockaddr *)&a, sizeof a) == 0) {
        struct pollfd p = {s, POLLIN, 0};
        char buf[64];
        ssize_t n = 0;
        if (poll(&p, 1, 1000) == 1) n = recv(s, buf, sizeof buf - 1, 0);
        ok = n > 7 && memcmp(buf, "OK MPD ", 7) == 0;
    }
    close(s);
    return ok;
}

int removeentry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

std::string readfile(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}

std::vector<std::string> mpdserveroptions::testsongs()
{
    return {"01-first.flac", "02-second.flac", "03-third.flac", "04-fourth.flac", "05-fifth.flac"};
}

runresult runprogram(const std::vector<std::string> &argv)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {-1, "pipe failed"};
    pid_t child = spawn(argv, fds[1]);
    close(fds[1]);
    runresult r{-1, ""};
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.out.append(buf, (size_t)n);
    }
    close(fds[0]);
    if (child > 0) r.status = waitchild(child);
    return r;
}

namespace {

/* The library that makelibrary.py writes with args into the build folder
   under name.  Every test program of a build shares it; the lock keeps
   two of them, started together by ctest -j, from writing it at once. */
std::string makelibrary(const std::string &name, const std::vector<std::string> &args)
{
    std::string d = std::string(MELODECK_BINARY_DIR) + "/" + name;
    int lock = open((d + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    std::vector<std::string> argv = {"python3", std::string(MELODECK_SOURCE_DIR) + "/scripts/makelibrary.py", d};
    argv.insert(argv.end(), args.begin(), args.end());
    runresult r = runprogram(argv);
    if (lock >= 0) close(lock);
    if (r.status != 0) throw std::runtime_error("makelibrary.py failed: " + r.out);
    return d;
}

}

std::string librarynamed(const std::string &set)
{
    return makelibrary(set + "library", {"--set", set});
}

std::string generatedlibrary(int songs)
{
    return makelibrary("generated" + std::to_string(songs), {"--generated", std::to_string(songs)});
}

const std::string &testlibrary()
{
    static const std::string dir = librarynamed("test");
    return dir;
}

mpdserver::mpdserver(const mpdserveroptions &opts) : options(opts)
{
    if (options.password) serverpassword = PASSWORD;
    char tmpl[] = "/tmp/melodeck-mpd-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mpdserver: mkdtemp failed");
    dir = tmpl;
    try {
        musicdir = !options.folder.empty()          ? options.folder
                   : options.library == "test" ? testlibrary()
                                               : librarynamed(options.library);
        if (options.ownlibrary) {
            runresult r = runprogram({"cp", "-R", musicdir, dir + "/music"});
            if (r.status != 0) throw std::runtime_error("mpdserver: copying the library failed: " + r.out);
            musicdir = dir + "/music";
        }
        /* The reserved port should always do; should mpd still fail to
           take it, another one is tried. */
        for (int attempt = 0; attempt < 5 && pid == 0; attempt++) {
            if (portholder >= 0) close(portholder);
            portholder = reserveport(serverport);
            if (options.program == PROGRAM_BPD && controlholder < 0) controlholder = reserveport(controlport);
            writeconfig();
            if (!startonce()) stop();
        }
        if (pid == 0) throw std::runtime_error("mpdserver: mpd did not start: " + log());
        waitready();
    } catch (...) {
        stop();
        if (portholder >= 0) close(portholder);
        portholder = -1;
        if (controlholder >= 0) close(controlholder);
        controlholder = -1;
        nftw(dir.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS);
        throw;
    }
}

mpdserver::~mpdserver()
{
    stop();
    if (portholder >= 0) close(portholder);
    if (controlholder >= 0) close(controlholder);
    if (::testing::Test::HasFailure()) {
        std::string l = log();
        if (l.size() > 4000) l = l.substr(l.size() - 4000);
        fprintf(stderr, "--- mpd log (port %d) ---\n%s--- end of mpd log ---\n", serverport, l.c_str());
    }
    nftw(dir.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS);
}

/* Mopidy's settings, its library scanned into the scratch folder: only
   what the tests use (the MPD frontend on the port, the local library, the
   playlists folder, a fake sink and the software mixer); the http and file
   extensions, which would reach outside the folder, are off. */
void mpdserver::writemopidyconfig()
{
    mkdir((dir + "/playlists").c_str(), 0755);
    {
        std::ofstream c(dir + "/mopidy.conf");
        c << "[core]\n"
          << "cache_dir = " << dir << "/cache\n"
          << "config_dir = " << dir << "/config\n"
          << "data_dir = " << dir << "/data\n"
          << "[logging]\n"
          << "verbosity = 0\n"
          << "[audio]\n"
          << "output = fakesink sync=true\n"
          << "mixer = software\n"
          << "[http]\n"
          << "enabled = false\n"
          << "[file]\n"
          << "enabled = false\n"
          << "[m3u]\n"
          << "enabled = true\n"
          << "playlists_dir = " << dir << "/playlists\n"
          << "[local]\n"
          << "enabled = true\n"
          << "media_dir = " << musicdir << "\n"
          << "[mpd]\n"
          << "enabled = true\n"
          << "hostname = 127.0.0.1\n"
          << "port = " << serverport << "\n"
          << "zeroconf =\n";
        if (options.password) c << "password = " << PASSWORD << "\n";
    }
    runresult scan = runprogram({"mopidy", "--config", dir + "/mopidy.conf", "local", "scan"});
    if (scan.status != 0) throw std::runtime_error("mopidy local scan failed: " + scan.out);
}

void mpdserver::writeconfig()
{
    if (options.program == PROGRAM_MOPIDY) {
        writemopidyconfig();
        return;
    }
    if (options.program == PROGRAM_BPD) {
        /* imported once: a second attempt on another port keeps it */
        if (access((dir + "/beets/library.db").c_str(), F_OK) != 0) writebpdconfig(dir, musicdir);
        return;
    }
    mkdir((dir + "/playlists").c_str(), 0755);
    if (!options.configscript.empty()) {
        runresult r = runprogram({options.configscript, dir, musicdir, std::to_string(serverport)});
        if (r.status != 0) throw std::runtime_error("mpdserver: " + options.configscript + " failed: " + r.out);
        std::ofstream(dir + "/mpd.conf") << r.out;
        return;
    }
    std::ofstream c(dir + "/mpd.conf");
    c << "music_directory \"" << musicdir << "\"\n"
      << "db_file \"" << dir << "/db\"\n"
      << "log_file \"" << dir << "/log\"\n"
      << "playlist_directory \"" << dir << "/playlists\"\n"
      << "bind_to_address \"127.0.0.1\"\n"
      << "port \"" << serverport << "\"\n"
      << "zeroconf_enabled \"no\"\n"
      /* With 8-bit samples in its pipe, this mpd (0.23.12) now and then
         takes about half a minute to answer "next" after a few quick song
         changes; 16-bit samples never did, whatever the files hold. */
      << "audio_output_format \"8000:16:1\"\n"
      << "audio_output {\n"
      << "  type \"null\"\n"
      << "  name \"null\"\n"
      << "  mixer_type \"" << (options.mixer == MIXER_NONE ? "none" : "software") << "\"\n"
      << "}\n"
      << "audio_output {\n"
      << "  type \"null\"\n"
      << "  name \"spare\"\n"
      << "  mixer_type \"" << (options.mixer == MIXER_NONE ? "none" : "software") << "\"\n"
      << "}\n";
    if (options.maxqueuelength > 0) c << "max_playlist_length \"" << options.maxqueuelength << "\"\n";
    if (options.maxoutputkb > 0) c << "max_output_buffer_size \"" << options.maxoutputkb << "\"\n";
    if (!socketpath().empty()) c << "bind_to_address \"" << socketpath() << "\"\n";
    if (options.password)
        c << "password \"" << PASSWORD << "@read,add,control,admin\"\n"
          << "default_permissions \"\"\n";
    if (options.password && !options.readpassword.empty())
        c << "password \"" << options.readpassword << "@read\"\n";
}

/* Start mpd and wait until it listens on its port itself and greets
   there; false when it exited first or never did. */
bool mpdserver::startonce()
{
    int out = open((dir + "/mpd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (options.program == PROGRAM_MOPIDY)
        pid = spawn({"mopidy", "--config", dir + "/mopidy.conf"}, out);
    else if (options.program == PROGRAM_BPD)
        pid = spawn(bpdcommand(dir, serverport, controlport), out, bpdenvironment(dir));
    else
        pid = spawn({"mpd", "--no-daemon", dir + "/mpd.conf"}, out);
    close(out);
    if (pid <= 0) {
        pid = 0;
        return false;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_DEADLINE_MS);
    while (std::chrono::steady_clock::now() < end) {
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            pid = 0;
            return false;
        }
        if (listensitself(pid, serverport) && greets(serverport)) return true;
        sleepms(20);
    }
    return false;
}

void mpdserver::waitready()
{
    if (options.program == PROGRAM_MPD) mpc({"update", "--wait"});
    if (options.program == PROGRAM_BPD && bpdsongs.empty()) bpdsongs = bpduris(dir, musicdir, serverport);
    if (!options.queue.empty()) setqueue(options.queue);
}

std::string mpdserver::musicfolder() const
{
    return musicdir;
}

std::string mpdserver::socketpath() const
{
    /* The folder's name is unique among the running servers, and short
       enough for a socket address. */
    if (options.abstractsocket) return "@" + dir.substr(dir.rfind('/') + 1);
    if (options.localsocket) return dir + "/socket";
    return "";
}

std::string mpdserver::connectvalue() const
{
    std::string v = "127.0.0.1 " + std::to_string(serverport);
    if (!serverpassword.empty()) v += " " + serverpassword;
    return v;
}

std::string mpdserver::mpc(const std::vector<std::string> &args, int *status) const
{
    std::vector<std::string> argv = {"mpc", "-h", (serverpassword.empty() ? "" : serverpassword + "@") + "127.0.0.1",
                                     "-p", std::to_string(serverport)};
    argv.insert(argv.end(), args.begin(), args.end());
    runresult r = runprogram(argv);
    /* mpc's warning about a server older than it likes (Mopidy), printed
       before what it was asked for */
    const std::string warning = "warning: MPD 0.21 required\n";
    for (size_t at; (at = r.out.find(warning)) != std::string::npos;) r.out.erase(at, warning.size());
    if (status)
        *status = r.status;
    else if (r.status != 0) {
        std::string cmd;
        for (const std::string &a : args) cmd += " " + a;
        ADD_FAILURE() << "mpc" << cmd << " failed (" << r.status << "): " << r.out;
    }
    return r.out;
}

std::string mpdserver::mpcline(const std::vector<std::string> &args) const
{
    std::string out = mpc(args);
    std::string line = out.substr(0, out.find('\n'));
    size_t b = line.find_first_not_of(" \t");
    size_t e = line.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : line.substr(b, e - b + 1);
}

void mpdserver::setqueue(const std::vector<std::string> &uris) const
{
    mpc({"clear"});
    if (uris.empty()) return;
    std::vector<std::string> args = {"add"};
    for (const std::string &u : uris) args.push_back(songuri(u));
    mpc(args);
}

std::string mpdserver::songuri(const std::string &file) const
{
    if (options.program == PROGRAM_MPD || file.find("://") != std::string::npos) return file;
    if (options.program == PROGRAM_BPD) {
        auto song = bpdsongs.find(file);
        return song != bpdsongs.end() ? song->second : file;
    }
    return "local:track:" + file;
}

void mpdserver::kill9()
{
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitchild(pid);
    pid = 0;
}

void mpdserver::restart()
{
    stop();
    /* The port stayed reserved, so nobody can have taken it meanwhile. */
    if (!startonce()) {
        stop();
        throw std::runtime_error("mpdserver: mpd did not restart: " + log());
    }
    waitready();
}

void mpdserver::suspend()
{
    if (pid <= 0) return;
    kill(pid, SIGSTOP);
    /* kill returns before the server's threads have all stopped, and one
       still running would answer a request sent right after.  The stop is
       reported only once every thread has stopped; a server that dies
       instead is reaped here and forgotten, so that no later signal can
       reach another process given its number. */
    int st;
    pid_t r;
    while ((r = waitpid(pid, &st, WUNTRACED)) < 0 && errno == EINTR) {
    }
    if (r < 0 || (r == pid && !WIFSTOPPED(st))) pid = 0;
}

void mpdserver::resume()
{
    if (pid > 0) kill(pid, SIGCONT);
}

void mpdserver::stop()
{
    if (pid <= 0) return;
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 5000; waited += 10) {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            pid = 0;
            return;
        }
        sleepms(10);
    }
    kill(pid, SIGKILL);
    waitchild(pid);
    pid = 0;
}

std::string mpdserver::log() const
{
    return readfile(dir + "/log") + readfile(dir + "/mpd.out");
}

}
