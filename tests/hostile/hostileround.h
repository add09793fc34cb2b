/* One hostile round, in the process that runs it: the scripted peer plays
 * the plan's world with its hostile answers, the plug-in is driven
 * through its descriptor by the fixed script of commands and queries, and
 * what must hold is checked: every console line well formed, no queue
 * entry but one of a file the server sent, a server that made nothing
 * hostile left connected without an error line, `deinit` within a
 * second; then a new lifetime of the same loaded plug-in connects to a
 * sane peer and holds its queue exactly.  What happened is told on
 * standard error as it happens, for a failing round's report.  A crash,
 * a sanitizer's report, a hang or the memory the process took are for
 * whoever runs the round to see. */
#ifndef MELODECK_TESTS_HOSTILEROUND_H
#define MELODECK_TESTS_HOSTILEROUND_H

#include "hostileplan.h"
#include "support/testhost.h"

#include <string>

namespace hostile {

/* What does not hold, or empty when the round held; host has the plug-in
   loaded and not running, and is left so. */
std::string runround(const roundplan &plan, testsupport::testhost &host);

/* The bound on deinit, in ms. */
enum { DEINIT_LIMIT_MS = 1000 };

}

#endif
