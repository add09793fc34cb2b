/* How long a test waits for something before it gives up: the test host,
 * the scripted peer and the SDL shims alike.  Only a broken plug-in (or a
 * broken fixture) makes a wait last this long; on a loaded machine the
 * slowest legitimate event, the client library's 5 s time-out, comes well
 * within it.  A bound on hanging, never a measurement. */
#ifndef MELODECK_TESTS_DEADLINE_H
#define MELODECK_TESTS_DEADLINE_H

namespace testsupport {

enum { DEADLINE_MS = 30000 };

}

#endif
