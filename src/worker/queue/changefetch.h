/* melodeck: the entries a change list left awaited, fetched from the
   server (processing thread) */
#ifndef MELODECK_CHANGEFETCH_H
#define MELODECK_CHANGEFETCH_H

#include "changebuild.h"

struct mpd_connection;

namespace melodeck {

/* The entries still awaited, from the server, read straight from the
   socket: PIPELINE_DEPTH requests in flight, so that the few entries a
   shuffle leaves in place cost one round trip, not one each.  An answer
   that ends the fetch early (a song gone, a refusal) has those of the
   requests behind it read and let go. */
mpdreloadresult fetch(mpd_connection *conn, changebuild &b);

}

#endif
