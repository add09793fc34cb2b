/* Player state for the presentation tests.
 *
 * Songs and status objects are built by libmpdclient's own parsers from the
 * name/value pairs the server would send, so the code under test reads the
 * same objects a real answer produces.  The fixture puts them into the
 * archive's globals and takes them out again. */
#ifndef MELODECK_TESTS_SONGSTATE_H
#define MELODECK_TESTS_SONGSTATE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct mpd_song;
struct mpd_status;

/* One "name: value" line of a server answer. */
typedef std::pair<std::string, std::string> songpair;
typedef std::vector<songpair> songpairs;

/* A song from the lines of a "currentsong" or "playlistinfo" answer; the
   "file" line comes first, as the server sends it: the first pair when it
   is one, else "music/test.flac". */
mpd_song *makesong(const songpairs &pairs);

/* A status from the lines of a "status" answer. */
mpd_status *makestatus(const songpairs &pairs);

/* What the host was handed: console lines and query answers. */
struct hostline {
    bool safe; /* conprintsafe rather than conprint */
    int type;
    std::string text;
};
extern std::vector<hostline> hostlines;
extern std::vector<std::string> hostresults;

/* The texts of hostlines without the plug-in's name, each checked to have
   come through conprintsafe as information: the processing thread's
   news. */
std::vector<std::string> infotexts();

/* Installs a capturing host, and leaves the connection record in its
   disconnected state with the default settings after every test. */
class presentstate : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Connected, in the given player state, with song held as the current
       song and a status that reports elapsed seconds; the bit rate and the
       volume are 320 and 75.  Takes ownership of song (may be null). */
    void setplayer(int playstate, mpd_song *song, unsigned elapsed);

    /* Appends the record of a song to the cached play queue, as the
       refresh keeps it; takes ownership of song. */
    void addqueue(mpd_song *song);
};

/* The bytes of s, for messages: printable ASCII as is, the rest as \xNN. */
std::string showbytes(const std::string &s);

#endif
