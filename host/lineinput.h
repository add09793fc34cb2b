/* melodeck-host: where the requests come from.  Between requests, and
 * while the prompt waits, the lines of the processing thread are printed
 * as they come. */
#ifndef MELODECK_HOST_LINEINPUT_H
#define MELODECK_HOST_LINEINPUT_H

#include "session.h"

#include <istream>

/* Requests from a script or a pipe, one per line, to its end or :quit. */
void runscript(session &s, std::istream &in);

/* Requests typed at a prompt on the terminal (with line editing and
   history when built with GNU readline), to Ctrl-D or :quit. */
void runinteractive(session &s);

#endif
