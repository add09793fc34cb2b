/* melodeck: a change list asked for in windows of positions, sent ahead
   of the one being read (processing thread) */
#ifndef MELODECK_CHANGEWINDOWS_H
#define MELODECK_CHANGEWINDOWS_H

#include "changebuild.h"

struct mpd_connection;

namespace melodeck {

/* The server's change list since version since, of a queue now length
   long, read into b window by window and placed as it comes.
   idsreused: no position's entry is taken from the cache by its id. */
mpdreloadresult recvchanges(mpd_connection *conn, unsigned since, unsigned length, bool idsreused, changebuild &b);

}

#endif
