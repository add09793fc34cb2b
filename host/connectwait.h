/* melodeck-host: the connect that the requests at start make, seen through
 * to its end before the first request of a script, a pipe or the prompt is
 * read, so that a "play" on the first line finds the plug-in connected (or
 * comes after the line that says why it is not). */
#ifndef MELODECK_HOST_CONNECTWAIT_H
#define MELODECK_HOST_CONNECTWAIT_H

#include "session.h"

#include <string>

/* The plug-in gives a connect 5 s to reach the server; its line comes a
   moment after that, and the thread may have started the connect late. */
enum { CONNECT_WAIT_MS = 7000 };

/* Whether a console line (plain text) is the one a connect ends with: it
   connected, or it failed. */
bool endsconnect(const std::string &line);

/* While a connect the plug-in accepted has not ended, print the lines as
   they come, CONNECT_WAIT_MS at most (then a note). */
void waitconnectend(session &s);

#endif
