/* A private MPD server for the tests: Debian's mpd (or Mopidy, which speaks
 * MPD's protocol too: see mpdprogram) run in the foreground on
 * a 127.0.0.1 port reserved for it from construction to destruction (no
 * other test's server can take it, across kills and restarts) and checked
 * to be listened on by this very mpd before it counts as started; with two
 * null audio outputs ("null", id 0, and "spare", id 1, both on), the
 * generated test library (01-first 180 s, 02-second 300 s, 03-third 245 s,
 * 04-fourth 29 s, 05-fifth 60 s, and in the folder extra/ 06-sixth 40 s
 * and 07-seventh 50 s, both by "Ökonom") and a playlist folder of its own,
 * empty at first.  The server is stopped by the destructor, so also when a
 * test fails; if the test process dies the kernel kills it (parent-death
 * signal of the thread that started it).
 *
 * mpc is the independent observer: mpdserver::mpc runs it against this
 * server and returns what it printed. */
#ifndef MELODECK_TESTS_MPDSERVER_H
#define MELODECK_TESTS_MPDSERVER_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

enum mpdmixer { MIXER_SOFTWARE, MIXER_NONE };

/* The server program.  Mopidy (with mopidy-mpd and mopidy-local) serves
   the same library, scanned with "mopidy local scan" before it starts;
   its songs are "local:track:FILE" (songuri), it plays into a fake sink
   that keeps time, with its software mixer, has no update command, and
   announces protocol 0.19, for which mpc warns "MPD 0.21 required" (mpc()
   leaves that line out).  It starts in seconds, not a fraction of one:
   share one between the tests of a program where they allow it. */
enum mpdprogram { PROGRAM_MPD, PROGRAM_MOPIDY, PROGRAM_BPD /* beets' server: bpdserver.h */ };

struct mpdserveroptions {
    /* password "secret@read,add,control,admin" and no default permissions */
    bool password = false;
    /* With password: a second password allowed only "read", for a client
       whose requests the server refuses; mpc keeps the first. */
    std::string readpassword;
    mpdmixer mixer = MIXER_SOFTWARE;
    /* The generated library served (scripts/makelibrary.py --set): "test"
       by default; "tagged" holds five songs of 20 tags each
       (01-tagged.flac ...); "names" fourteen whose names (and folders)
       are of letters outside ISO-8859-1, Czech, Polish, Greek, Japanese,
       with a compilation under its album artist. */
    std::string library = "test";
    mpdprogram program = PROGRAM_MPD;
    /* A music folder of the caller's own, served instead of the set (a
       library generated for a benchmark); empty for the set. */
    std::string folder;
    /* A copy of that library of the server's own, in musicfolder(), for a
       test that changes it; by default the shared one, which no test may
       change. */
    bool ownlibrary = false;
    /* The server's "max_playlist_length"; 0 keeps its default (16384). */
    int maxqueuelength = 0;
    /* The server's "max_output_buffer_size" in KiB; 0 keeps its default
       (8192), which cuts a client that asks for a longer answer at once
       (mpc playlist of 100,000 songs). */
    int maxoutputkb = 0;
    /* Also listen on a local socket: socketpath() in the server's folder
       or, with abstractsocket, a name of its own in the abstract
       namespace. */
    bool localsocket = false;
    bool abstractsocket = false;
    /* A program that writes mpd's configuration to its standard output,
       given the server's folder, the music folder and the port, in place
       of the tests' own: the demo's (scripts/demo-mpdconf). */
    std::string configscript;
    /* The queue after start, as song URIs; by default the five songs in
       their file order, so that position i is the (i+1)th file.  Empty:
       the queue as the server has it, also after a restart. */
    std::vector<std::string> queue = testsongs();

    static std::vector<std::string> testsongs();
};

/* What a child process printed (stdout then stderr, in arrival order) and
   its exit status (-1 when it did not exit normally). */
struct runresult {
    int status;
    std::string out;
};

/* Run argv (argv[0] looked up in PATH) and wait for it. */
runresult runprogram(const std::vector<std::string> &argv);

class mpdserver {
public:
    explicit mpdserver(const mpdserveroptions &options = mpdserveroptions());
    ~mpdserver();
    mpdserver(const mpdserver &) = delete;
    mpdserver &operator=(const mpdserver &) = delete;

    int port() const { return serverport; }
    /* "secret" with the password variant, empty otherwise. */
    const std::string &password() const { return serverpassword; }
    /* The value of the "connect" parameter that reaches this server. */
    std::string connectvalue() const;
    const std::string &folder() const { return dir; }
    /* The library the server plays: with ownlibrary a folder of its own.
       Only that one may be changed by a test. */
    std::string musicfolder() const;
    /* The local socket's address ("/tmp/.../socket", or "@..." for an
       abstract one); empty without the option. */
    std::string socketpath() const;
    bool running() const { return pid > 0; }

    /* mpc -h [secret@]127.0.0.1 -p PORT args...; its output.  A failing
       mpc is a test failure unless status is given to receive its exit
       status. */
    std::string mpc(const std::vector<std::string> &args, int *status = nullptr) const;
    /* The trimmed first line of mpc's output, for one-value queries such
       as {"-f", "%position%", "current"}. */
    std::string mpcline(const std::vector<std::string> &args) const;

    /* Empty the queue and fill it with uris (one mpc call); files of the
       library through songuri. */
    void setqueue(const std::vector<std::string> &uris) const;
    /* The URI of the library's file (such as "01-first.flac") on this
       server; a URI with a scheme as it is. */
    std::string songuri(const std::string &file) const;

    /* SIGKILL the server and reap it: every open connection is cut, and a
       connect to the port is refused until the restart. */
    void kill9();
    /* Start again on the same port with the same configuration, database
       updated and the queue of the options filled again. */
    void restart();
    /* SIGTERM, then SIGKILL after 5 s; reaped.  Done by the destructor. */
    void stop();
    /* SIGSTOP, SIGCONT: a server that answers nothing meanwhile, while the
       kernel still accepts connections for it.  stop() resumes it first. */
    void suspend();
    void resume();

    /* The server's log file, for a failure message. */
    std::string log() const;

private:
    void writeconfig();
    void writemopidyconfig();
    bool startonce();
    void waitready();

    mpdserveroptions options;
    std::string dir;
    std::string musicdir;
    std::string serverpassword;
    int serverport = 0;
    int portholder = -1; /* the socket that keeps serverport ours */
    int controlport = 0; /* BPD's second port, held the same way */
    int controlholder = -1;
    std::map<std::string, std::string> bpdsongs; /* library file: its URI on BPD */
    pid_t pid = 0;
};

/* The test library, generated once per build folder and shared by every
   server. */
const std::string &testlibrary();
/* The library of the set given, generated the same way. */
std::string librarynamed(const std::string &set);
/* A library of songs generated songs (makelibrary.py --generated: folders
   of 100 under gen/, five songs an artist, ten an album), made once per
   build folder; its folder, for mpdserveroptions::folder. */
std::string generatedlibrary(int songs);

}

#endif
