/* What the reliability tests look at beside the plug-in's answers: that a
   console line is one the plug-in can have printed, and the heap. */
#ifndef MELODECK_TESTS_RELIABILITYCHECK_H
#define MELODECK_TESTS_RELIABILITYCHECK_H

#include "support/testhost.h"

#include <string>

namespace testsupport {

/* Empty when line is well formed, otherwise what is wrong with it: a known
   type, the plug-in's name in front (bar the one bare getparam line), a
   text that fits the plug-in's 259-byte buffers, conprint only with
   MSG_ERROR. */
std::string linefault(const consoleline &line);

/* init unless the host runs, then "connect" with value and wait for the
   success line; a test failure when it does not come. */
void connecthost(testhost &host, const std::string &value);

/* How many lines from index from on contain text. */
int countlines(const testhost &host, const std::string &text, size_t from = 0);

/* Bytes the process has taken from malloc and not given back. */
size_t heapinuse();

/* Whether the build runs under a sanitizer, whose allocator keeps memory
   back so that heap figures say nothing about the plug-in. */
bool sanitized();

}

#endif
