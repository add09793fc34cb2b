/* melodeck: a URI's percent-encoding undone, for showing it */
#ifndef MELODECK_URIDECODE_H
#define MELODECK_URIDECODE_H

#include "fixedstr.h"

namespace melodeck {

/* uri as the player reads it: one with a scheme ("local:track:01-Canci
   %C3%B3n.flac", as Mopidy names its songs) with each %XX turned into its
   byte, into out (cut at its size); a path of the library as it is, since
   a '%' in a file's name is that character.  Returns out or uri. */
const char *mpddecodeuri(fixedstr &out, const char *uri);

}

#endif
