/* melodeck: a text of the server's (UTF-8) as the game shows it */
#ifndef MELODECK_SERVERTEXT_H
#define MELODECK_SERVERTEXT_H

#include "fixedstr.h"

namespace melodeck {

/* text in the host's character set, cut to what dst holds; a null text,
   which libmpdclient gives for a value the server left out, is empty. */
void mpdservertext(fixedstr &dst, const char *text);

}

#endif
