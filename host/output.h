/* melodeck-host: what the host prints, all of it on the host thread.
 *
 * Console lines: "info: " or "error: " (MSG_INFO, MSG_ERROR; "type N: " for
 * any other), then the text with its markup rendered.  Query answers:
 * "= " and the answer.  The host's own notes: "host: " and the note. */
#ifndef MELODECK_HOST_OUTPUT_H
#define MELODECK_HOST_OUTPUT_H

#include "session.h"

#include <functional>
#include <string>

/* Print the lines the plug-in handed over; true when there were any. */
bool printwaiting(session &s);

void printanswer(session &s, const std::string &answer);
void printnote(session &s, const std::string &note);

/* Print lines as they come, for up to ms milliseconds or until done()
   holds (checked after every batch); whether done() came to hold. */
bool printfor(session &s, int ms, const std::function<bool()> &done);

/* The interactive prompt puts itself out of the way around every print. */
void setprintguard(void (*before)(), void (*after)());

#endif
