/* The shared globals live in this one file so that their construction order
   is fixed: the queue must exist before the connection record is built (its
   constructor empties it) and until after it is destroyed (so does its
   destructor). */
#include "state.h"

#include "serverextras.h"

namespace melodeck {

const char PLUGIN_NAME[] = "melodeck";

pluginhost *plughost = 0;
SDL_Thread *processthread = 0;
bool processcommands = true;

vector<mpdentry *> mpdqueue;
/* Before the connection record too, whose reset empties it. */
mpdserverextras serverextras;
mpdconnection connection;
vector<mpdcommand *> mpdcommands;

}
