/* melodeck: the state the host thread and the processing thread share */
#ifndef MELODECK_STATE_H
#define MELODECK_STATE_H

#include "hostapi.h"
#include "mpdtypes.h"
#include "queueentry.h"
#include "vector.h"

struct SDL_Thread;

namespace melodeck {

extern pluginhost *plughost;
extern SDL_Thread *processthread;
extern bool processcommands;                 /* cmdlock */
extern vector<mpdentry *> mpdqueue;          /* queuelock (readers also hold connlock) */
extern mpdconnection connection;             /* connlock */
extern vector<mpdcommand *> mpdcommands;     /* cmdlock */

extern const char PLUGIN_NAME[];

/* mpdfreeentries on the cached queue.  The caller holds whatever lock
   excludes the readers. */
void mpdqueueclear();

}

#endif
