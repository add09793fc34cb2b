/* Shared by the reliability tests: a host connected to a server, and the
   check that a console line is one the plug-in can have printed. */
#ifndef MELODECK_TESTS_RELIABILITYHOST_H
#define MELODECK_TESTS_RELIABILITYHOST_H

#include "support/testhost.h"

#include <functional>
#include <string>

namespace testsupport {

/* init, then "connect" with value and wait for the success line; a test
   failure when it does not come. */
void connecthost(testhost &host, const std::string &value);

/* Empty when line is well formed, otherwise what is wrong with it: a known
   type, the plug-in's name in front (bar the one bare getparam line), a
   text that fits the plug-in's 259-byte buffers, conprint only with
   MSG_ERROR. */
std::string linefault(const consoleline &line);

/* Polls cond every 10 ms until it holds; false when it did not within
   TESTHOST_DEADLINE_MS (a bound on hanging, not a measurement). */
bool waituntil(const std::function<bool()> &cond);

/* How many lines from index from on contain text. */
int countlines(const testhost &host, const std::string &text, size_t from = 0);

/* Bytes the process has taken from malloc and not given back. */
size_t heapinuse();

/* Whether the build runs under a sanitizer, whose allocator keeps memory
   back so that heap figures say nothing about the plug-in. */
bool sanitized();

}

#endif
