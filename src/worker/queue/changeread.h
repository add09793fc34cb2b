/* melodeck: a change list read off the socket, its changes and whole
   songs placed as they come (processing thread) */
#ifndef MELODECK_CHANGEREAD_H
#define MELODECK_CHANGEREAD_H

#include "changebuild.h"
#include "entrydraft.h"
#include "rawlines.h"

namespace melodeck {

/* Changes between two looks at the run flag: a change costs a fraction of
   a microsecond, so deinit still never waits for a long list. */
enum { ACK_CHANGES = 256 };

enum changeread { CHANGE_NEXT, CHANGE_END, CHANGE_BROKEN };

/* Why a change's position cannot stand where it came, or 0 when it can:
   a server lists each changed position of the range asked for once, in
   order, within the queue's length. */
const char *misplaced(unsigned pos, unsigned next, unsigned end, unsigned length);

/* The next "cpos"/"Id" pair of a change list, read by the plug-in itself:
   libmpdclient's mpd_recv_queue_change_brief hands the library a null pair
   when a position comes without its id, and the library's assertion then
   ends the game.  Lines of other names are passed over, as the library
   does; a line that is no pair, or an error, is a broken answer. */
changeread recvchange(mpdrawlines &r, unsigned &pos, unsigned &id);

/* The positions start to end of a change list of whole songs, each
   placed as it comes: a song begins with its "file" line and names its
   position ("Pos") and id ("Id"); one without either, or out of order,
   is a broken answer. */
changeread recvsongs(mpdrawlines &r, unsigned &next, unsigned end, unsigned &changes, unsigned length,
                     mpdentrydraft &draft, changebuild &b);

}

#endif
