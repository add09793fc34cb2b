/* melodeck: the processing thread, the only code that talks to MPD */
#ifndef MELODECK_PROCESSTHREAD_H
#define MELODECK_PROCESSTHREAD_H

namespace melodeck {

enum { PROCESS_WAIT_MS = 1000 };

/* Thread body: executes the pending commands oldest first, polls the server
   once a second while connected, ends when the run flag is cleared. */
int mpdprocess(void *);

}

#endif
