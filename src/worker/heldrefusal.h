/* melodeck: a server's refusal that a command clears to ask the server one
   more thing first, held for the thread's error path (processing thread) */
#ifndef MELODECK_HELDREFUSAL_H
#define MELODECK_HELDREFUSAL_H

#include "fixedstr.h"

struct mpd_connection;

namespace melodeck {

/* Keep the text of the connection's refusal and clear it, so that the
   connection takes requests again; false, and nothing kept, when its
   error is no refusal of the server's or will not clear. */
bool mpdholdrefusal(mpd_connection *conn);

/* Keep text as the refusal: one read past libmpdclient, which the
   connection's error state never saw. */
void mpdholdrefusaltext(const char *text);

/* The held refusal's text, forgotten once taken; false when none. */
bool mpdtakerefusal(fixedstr &text);

/* Forget a refusal that no error path took: the thread's end during the
   command that held it. */
void mpdforgetrefusal();

}

#endif
