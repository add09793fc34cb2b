/* melodeck-host: the callback record the plug-in prints through, and the
 * hand-over of its lines to the host thread.
 *
 * conprint, conprintsafe and setresult only format and append; the host
 * thread prints.  The queue's lock belongs to the host alone and is held
 * only to append or to take the queue out, never while the host thread
 * calls the plug-in, so conprintsafe never waits for the host thread. */
#ifndef MELODECK_HOST_CONSOLE_H
#define MELODECK_HOST_CONSOLE_H

#include "hostapi.h"

#include <string>
#include <vector>

struct consoleline {
    int type;
    std::string text; /* the format applied to its arguments, host bytes */
};

/* The 12-word record handed to init; words other than the 2nd, 3rd and
   12th report the call and abort. */
melodeck::pluginhost *consolerecord();

/* Every line handed over so far, oldest first; the queue is emptied. */
std::vector<consoleline> takelines();

/* Readable while lines wait to be taken, for poll. */
int linesreadyfd();

/* The text setresult received since the last call, and whether it was
   called at all. */
bool takeresult(std::string &text);

#endif
