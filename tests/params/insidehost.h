/* The parameter tests from the inside, with no processing thread: the
 * locks and the wake-up made, and a host that keeps every line it is
 * handed, formatted, so that a test reads what setparam printed and looks
 * at what it queued where the commands wait. */
#ifndef MELODECK_TESTS_INSIDEHOST_H
#define MELODECK_TESTS_INSIDEHOST_H

#include <string>
#include <vector>

namespace insidetest {

/* Every line since the last setup or clear, as printed. */
extern std::vector<std::string> printedlines;

/* The locks, the wake-up and the host; no line printed yet.  False when
   the wake-up could not be made. */
bool setupinside();
/* Pending commands deleted, the connection record reset and
   disconnected, verbose and reconnect 0, the locks and the wake-up
   destroyed. */
void teardowninside();

}

#endif
