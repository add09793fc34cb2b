/* melodeck: what the plug-in keeps of the server beside the player and the
   queue: its audio outputs and its library rescan */
#ifndef MELODECK_SERVEREXTRAS_H
#define MELODECK_SERVEREXTRAS_H

#include "fixedstr.h"
#include "vector.h"

namespace melodeck {

struct mpdoutput {
    unsigned id;
    bool enabled;
    fixedstr name; /* in the game's character set */
};

struct mpdserverextras {
    /* Written by the processing thread under connlock, read by the game
       thread under it: the outputs as the refresh after news of them read
       them, and whether a rescan of the library runs. */
    vector<mpdoutput> outputs;
    bool updating;
    /* The processing thread's own: the outputs are to be read again by the
       next refresh; the player's rescan whose end is still to be told, 0
       for none. */
    bool outputsstale;
    unsigned updatejob;

    /* As for a new connection: nothing known, the outputs to be read.
       Takes no lock. */
    void reset();
};

extern mpdserverextras serverextras;

/* The cached output id; null when there is none.  The caller holds
   connlock, or is the processing thread. */
const mpdoutput *mpdfindoutput(unsigned id);

enum mpdoutputarg { OUTPUTARG_OK, OUTPUTARG_BADID, OUTPUTARG_BADSWITCH };

/* "output" as typed: an id of digits, then nothing (switch it over) or a
   switch as readswitch reads it (0 or "off" off, any other number or "on"
   on), blanks around.  OUTPUTARG_OK with id and to (-1 over, 0 off, 1 on)
   when it reads. */
mpdoutputarg mpdreadoutputarg(const char *text, unsigned &id, int &to);

}

#endif
