/* What a hostile round does, all of it from its seed: the sane world the
 * scripted peer plays, the greeting, and the answers it makes hostile,
 * each by one class of fault, for one request (a command word) at one of
 * its occurrences or at all of them. */
#ifndef MELODECK_TESTS_HOSTILEPLAN_H
#define MELODECK_TESTS_HOSTILEPLAN_H

#include "hostileworld.h"
#include "support/scriptedpeer.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace hostile {

/* A class of fault.  ready: run by default; the others only when asked
   for by name (MELODECK_HOSTILE_CLASSES), until what they find is
   mended. */
struct faultclass {
    const char *name;
    bool ready;
    const char *what;
};

const std::vector<faultclass> &faultclasses();

/* The class of that name, or -1. */
int faultclassnamed(const std::string &name);

struct mutation {
    int fault;          /* into faultclasses() */
    std::string target; /* the command word whose answer it makes */
    int occurrence;     /* the first answer is 1; 0: every one */
};

struct roundplan {
    uint64_t seed;
    std::string greeting;
    world sane;
    std::vector<mutation> mutations;
    bool storm = false; /* idle answered at once with news, every time */
    /* The round ends with a typed disconnect, and the sane server is
       connected to in the same lifetime, rather than deinit first; when
       strict, also while the plug-in's list of pending commands is full
       (else such a round ends with deinit). */
    bool typeddisconnect = false;
    bool strictdisconnect = false;
    std::string describe() const;
};

/* The command words the round answers through the world (and so may make
   hostile); the peer's own default answers the rest. */
const std::vector<std::string> &answeredwords();

/* The plan of the round of seed, its faults of the classes given. */
roundplan makeplan(uint64_t seed, const std::vector<int> &classes);

/* The answer that m makes of the world's answer sane to line; c is the
   round's chance for the making. */
testsupport::peeranswer makehostile(const mutation &m, const std::string &line, const std::string &sane, chance &c);

/* The text for a report: bytes outside printable ASCII escaped, cut to at
   most limit bytes of the original. */
std::string shown(const std::string &text, size_t limit = 400);

}

#endif
