/*
 * Prepares beets' BPD for the tests and asks it about its songs, by running command-line programs
 * and reading their output. writebpdconfig has to come first, since every beet command built here
 * reads the settings and the library it leaves under dir/beets. bpdcommand only builds the
 * argument list and leaves the start to its caller, while bpdqueue and bpduris need a server
 * already answering on the port.
 */
#include "support/bpdserver.h"

#include "support/mpdserver.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::string bpdunavailable()
{
    // The probe runs once per process, on the first call; later calls return the stored answer.
    // When the beet script has no #! line, python stays empty and python3 is used.
    static const std::string why = [] {
        /* beets keeps its modules outside Python's path, and its command
           names the Python it runs on: both as the command has them. */
        runresult r = runprogram({"sh", "-c",
                                  "beet=$(command -v beet) || { echo no beet command; exit 1; }; "
                                  "python=$(sed -n '1s/^#!//p' \"$beet\"); "
                                  "PYTHONPATH=/usr/share/beets ${python:-python3} -c "
                                  "'import beets, beetsplug.bpd.gstplayer' 2>&1"});
        if (r.status == 0) return std::string();
        return "BPD cannot run here (Debian's beets and GStreamer's Python bindings, scripts/install-deps): " +
               r.out;
    }();
    return why;
}

std::string bpdenvironment(const std::string &dir)
{
    return "BEETSDIR=" + dir + "/beets";
}

static std::string config(const std::string &dir)
{
    return dir + "/beets/config.yaml";
}

// runprogram takes no environment, so env sets BEETSDIR as part of the command itself: env
// BEETSDIR=dir/beets beet -c dir/beets/config.yaml, then args.
static std::vector<std::string> beet(const std::string &dir, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"env", bpdenvironment(dir), "beet", "-c", config(dir)};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

void writebpdconfig(const std::string &dir, const std::string &musicdir)
{
    runprogram({"mkdir", "-p", dir + "/beets"});
    {
        // The block closes the stream, so the settings are written out before the import below
        // reads them.
        std::ofstream c(config(dir));
        c << "directory: " << musicdir << "\n"
          << "library: " << dir << "/beets/library.db\n"
          << "statefile: " << dir << "/beets/state.pickle\n"
          << "plugins: bpd\n"
          << "import:\n"
          << "  copy: no\n"
          << "  move: no\n"
          << "  write: no\n"
          << "  autotag: no\n"
          << "  log:\n";
    }
    runresult r = runprogram(beet(dir, {"import", "-A", "-q", musicdir}));
    if (r.status != 0) throw std::runtime_error("beet import failed: " + r.out);
}

std::vector<std::string> bpdcommand(const std::string &dir, int port, int controlport)
{
    return beet(dir, {"bpd", "127.0.0.1", std::to_string(port), std::to_string(controlport)});
}

/* "Id|file" for each song of the answer to command: mpc's listings ask
   for tag types in a way BPD refuses. */
static runresult songlisting(int port, const std::string &command)
{
    // The greeting is dropped, then lines are read up to OK or ACK. A URI is held until its Id
    // line comes, so an entry without an Id prints nothing. A refused command ends with status 0
    // and no songs; a failed connection raises and gives a non-zero status.
    static const char LIST[] =
        "import socket, sys\n"
        "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), 10)\n"
        "f = s.makefile('rw', encoding='utf-8', newline='\\n')\n"
        "f.readline()\n"
        "f.write(sys.argv[2] + '\\nclose\\n'); f.flush()\n"
        "uri = None\n"
        "for line in f:\n"
        "    line = line.rstrip('\\n')\n"
        "    if line == 'OK' or line.startswith('ACK'): break\n"
        "    if line.startswith('file: '): uri = line[6:]\n"
        "    if line.startswith('Id: ') and uri is not None: print(line[4:] + '|' + uri); uri = None\n";
    return runprogram({"python3", "-c", LIST, std::to_string(port), command});
}

std::vector<std::string> bpdqueue(int port)
{
    runresult r = songlisting(port, "playlistinfo");
    std::vector<std::string> files;
    std::stringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Cut at the first bar, as the id holds none but a file name may: "12|a|b.flac" gives
        // "a|b.flac".
        size_t bar = line.find('|');
        if (bar != std::string::npos) files.push_back(line.substr(bar + 1));
    }
    return files;
}

std::map<std::string, std::string> bpduris(const std::string &dir, const std::string &musicdir, int port)
{
    /* beets' id of each file, and the id of each of the server's songs */
    runresult files = runprogram(beet(dir, {"ls", "-f", "$id|$path"}));
    runresult songs = songlisting(port, "listallinfo");
    if (files.status != 0 || songs.status != 0)
        throw std::runtime_error("bpd: the songs' names cannot be read: " + files.out + songs.out);
    // The two listings are joined on the id: "7|Tests/01 Bar.flac" from the server and
    // "7|/music/01.flac" from beets give uris["01.flac"] = "Tests/01 Bar.flac" when musicdir is
    // /music.
    std::map<std::string, std::string> byid, uris;
    std::stringstream s(songs.out);
    for (std::string line; std::getline(s, line);) {
        size_t bar = line.find('|');
        if (bar != std::string::npos) byid[line.substr(0, bar)] = line.substr(bar + 1);
    }
    std::stringstream f(files.out);
    for (std::string line; std::getline(f, line);) {
        size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        std::string path = line.substr(bar + 1);
        // The slash is compared too, so /music does not match /music2/a.flac; a path outside
        // musicdir stays whole.
        if (path.compare(0, musicdir.size() + 1, musicdir + "/") == 0) path = path.substr(musicdir.size() + 1);
        auto song = byid.find(line.substr(0, bar));
        // A file whose id the server does not list is left out of the map.
        if (song != byid.end()) uris[path] = song->second;
    }
    return uris;
}

}
