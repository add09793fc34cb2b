/* melodeck: cutting the connection under the processing thread, from the
   game thread */
#ifndef MELODECK_CONNECTIONCUT_H
#define MELODECK_CONNECTIONCUT_H

namespace melodeck {

/* Shut the open connection's socket down, if there is one: a read or a
   write of the processing thread waiting on it ends at once, whatever the
   server does (an answer that never ends, one that drips, a server that
   stopped), and every later one fails; the thread then closes the
   connection, and connection.cut tells it why.  Takes connlock, under
   which the thread frees the connection, so that the descriptor is never
   one closed or reused meanwhile.  A connect still waiting for its
   greeting has no connection yet and runs its course. */
void mpdcutconnection();

}

#endif
