/* What the server says it is doing, read with mpc: the tests' independent
   view of what the plug-in made the server do. */
#ifndef MELODECK_TESTS_OBSERVE_H
#define MELODECK_TESTS_OBSERVE_H

#include "support/mpdserver.h"

#include <string>

namespace workertest {

/* "playing", "paused" or "stopped" */
std::string playerstate(const testsupport::mpdserver &server);
/* Queue position of the current song, from 0; -1 when there is none. */
int songposition(const testsupport::mpdserver &server);
/* Elapsed whole seconds of the current song. */
int elapsedseconds(const testsupport::mpdserver &server);
/* The volume in per cent, -1 when the server has no mixer. */
int volume(const testsupport::mpdserver &server);
int crossfade(const testsupport::mpdserver &server);
/* "on" or "off" for "repeat", "random", "single" or "consume". */
std::string mode(const testsupport::mpdserver &server, const std::string &name);

}

#endif
