/* A sane MPD server as the scripted peer plays it for a hostile round:
 * a queue that changes once under the player (another client's edits:
 * deletes, inserts, moves, a retag, an append) at a status chosen by the
 * seed, and answers to every request the plug-in makes that agree with
 * each other: the status, the current song, ranges and ids of the queue,
 * the change lists since either version, the outputs, the library's
 * folders, artists and albums, the saved playlists, a rescan.  What the
 * round makes hostile is made of these answers.  The world is the peer
 * thread's alone. */
#ifndef MELODECK_TESTS_HOSTILEWORLD_H
#define MELODECK_TESTS_HOSTILEWORLD_H

#include "hostilerandom.h"

#include <string>
#include <vector>

namespace hostile {

struct worldsong {
    unsigned id;
    std::string file, title, artist, album;
    int seconds;
};

struct worldqueue {
    unsigned version;
    std::vector<worldsong> songs;
    int current; /* the position playing, -1 when stopped */
};

struct world {
    worldqueue before, after;
    /* the status (counted from 1) from which on the queue is after, whose
       version is then the last one told and afterstep more */
    int switchat = 1;
    unsigned afterstep = 1;
    /* Each status a version further, the queue standing: what a server
       under an idle storm of another client's no-op edits reports. */
    bool churn = false;

    int statuses = 0;
    unsigned told = 0; /* the version the last status told */
    bool switched = false;

    const worldqueue &now() const { return switched ? after : before; }
    /* What the server answers line with; the status moves the world on. */
    std::string answer(const std::string &line);
    /* A short description, for a failing round's report. */
    std::string describe() const;
};

/* A world of chance's making; songs of length up to maxlength. */
world makeworld(chance &c, int maxlength);

/* The files of the songs of a queue, as the world lists them. */
std::vector<std::string> worldfiles(const worldqueue &q);

/* The words of a request line: the command, then each argument unquoted. */
std::vector<std::string> requestwords(const std::string &line);

}

#endif
