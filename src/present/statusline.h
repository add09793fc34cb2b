/* melodeck: the player's state in one line of console text */
#ifndef MELODECK_STATUSLINE_H
#define MELODECK_STATUSLINE_H

#include "fixedstr.h"

namespace melodeck {

/* The cached state, the current song's position (from 1) of the queue's
   length, the volume and the modes, as
   "playing 3/15 vol 40% repeat random -single -consume xfade 0": a mode
   that is off has a '-' in front, one on for one song "single oneshot";
   "-/15" when there is no current song, "vol n/a" for a server without a
   volume.  The caller holds connlock. */
void mpdstatusline(fixedstr &text);

}

#endif
