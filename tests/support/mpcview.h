/* What the server says it is doing, read with mpc: the tests' independent
   view of what the plug-in made the server do. */
#ifndef MELODECK_TESTS_MPCVIEW_H
#define MELODECK_TESTS_MPCVIEW_H

#include "mpdserver.h"

#include <string>

namespace testsupport {

/* "playing", "paused" or "stopped" */
std::string mpcstate(const mpdserver &server);
/* Queue position of the current song, from 0; -1 when there is none. */
int mpcposition(const mpdserver &server);
/* Elapsed whole seconds of the current song. */
int mpcelapsed(const mpdserver &server);
/* The volume in per cent, -1 when the server has no mixer. */
int mpcvolume(const mpdserver &server);
int mpccrossfade(const mpdserver &server);
/* "on" or "off" for "repeat", "random", "single" or "consume". */
std::string mpcmode(const mpdserver &server, const std::string &name);
/* Songs in the queue. */
int mpcqueuelength(const mpdserver &server);
/* "volume: 37%   repeat: off   random: on   single: off   consume: off" */
std::string mpcmodeline(const mpdserver &server);

}

#endif
