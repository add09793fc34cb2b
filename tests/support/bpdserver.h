/* beets' BPD for the tests: a music server of its own that speaks MPD's
 * protocol 0.16, run by mpdserver with PROGRAM_BPD.  Its settings, its
 * library database (the test songs imported where they lie, with
 * "beet import -A", no tags looked up or written) and its state all live
 * in the server's scratch folder; it plays through GStreamer, listens on
 * the reserved port and on a second one for its own control connection.
 * Its songs are named after their tags, not their files ("Compilations/
 * Tests/01 Bar.flac"): mpdserver::songuri maps a library file to its URI
 * there, by the song's id in beets. */
#ifndef MELODECK_TESTS_BPDSERVER_H
#define MELODECK_TESTS_BPDSERVER_H

#include <map>
#include <string>
#include <vector>

namespace testsupport {

/* Why BPD cannot run on this machine (beets, its bpd plugin or
   GStreamer's Python bindings missing), empty when it can: a test of it
   skips with that reason, never passing silently. */
std::string bpdunavailable();

/* The settings in folder dir for the library musicdir, then the library
   imported; throws when the import fails. */
void writebpdconfig(const std::string &dir, const std::string &musicdir);

/* The command that runs the server, and the environment beside it that
   keeps beets' own folder in dir. */
std::vector<std::string> bpdcommand(const std::string &dir, int port, int controlport);
std::string bpdenvironment(const std::string &dir);

/* The files of the queue of the server listening on port, in order: mpc's
   listings ask for tag types in a way BPD refuses. */
std::vector<std::string> bpdqueue(int port);

/* Each library file (relative to musicdir) with its URI on the server
   listening on port; throws when it cannot be read. */
std::map<std::string, std::string> bpduris(const std::string &dir, const std::string &musicdir, int port);

}

#endif
