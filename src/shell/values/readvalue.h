/* melodeck: what the player types, read as they mean it.
 *
 * The host thread reads a value once to refuse a typo before anything is
 * queued; the processing thread reads the queued text again with the same
 * functions when it acts, so both always agree on what a text means. */
#ifndef MELODECK_READVALUE_H
#define MELODECK_READVALUE_H

#include "fixedstr.h"

namespace melodeck {

/* The text without its leading and trailing blanks (spaces and tabs),
   cut to what a fixedstr holds. */
void trimblanks(fixedstr &out, const char *text);

/* The leading number of text as readint reads it ("50%" is 50), blanks
   first allowed; false, with n 0, when no digit follows the blanks and an
   optional sign ("abc", "-", "+", ""). */
bool readnumber(const char *text, int &n);

/* A switch: "on"/"off", "yes"/"no", "true"/"false" in any case, with blanks
   around, as 1 and 0; any other text as readnumber reads it. */
bool readswitch(const char *text, int &n);

/* The consume or single mode: "oneshot" in any case, with blanks around,
   as MPDMODE_ONESHOT; any other text as readswitch reads it, a switch on
   (any number but 0) as MPDMODE_ON, off as MPDMODE_OFF: "single 2" is on. */
bool readmode(const char *text, int &n);

/* Whether the text, after its leading blanks, starts with a sign: a change
   from the value the server has rather than a new one ("vol +5"). */
bool startswithsign(const char *text);

}

#endif
