/* melodeck-host: the requests a player types or a script holds, one per
 * line (host/README.md has the syntax):
 *
 *   name value...     setparam(name, value), value being the rest of the
 *                     line after the first blank (may be empty)
 *   ?name arg...      getparam(name, arg); prints "= answer"
 *   !name value...    setparam for a name that begins with : ? ! or #
 *   :params  :canunload  :init  :deinit  :load [PATH]  :unload
 *   :sleep MS  :wait [TEXT]  :help  :quit
 *   # comment, or an empty line: nothing */
#ifndef MELODECK_HOST_REQUESTS_H
#define MELODECK_HOST_REQUESTS_H

#include "session.h"

#include <string>

/* Carry out one request line; false when the host is to quit. */
bool dorequest(session &s, const std::string &line);

/* init through the exported entry, with the descriptor checked; false on
   failure (reported). */
bool initplugin(session &s);

/* deinit if init succeeded; its result (0 when there was nothing to do). */
int deinitplugin(session &s);

/* How long :wait waits for its line. */
enum { WAIT_DEADLINE_MS = 20000 };

#endif
