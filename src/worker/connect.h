/* melodeck: opening and closing the one MPD connection (processing thread) */
#ifndef MELODECK_CONNECT_H
#define MELODECK_CONNECT_H

namespace melodeck {

enum { MPD_TIMEOUT_MS = 5000 };

/* Open the connection from host, port and password; reports the outcome in
   the console.  False when a connection exists already or it failed. */
bool mpdconnect();

/* Close the connection, reset the shared state and discard the pending
   commands.  A pending connect survives while the thread keeps running, so
   "disconnect" followed by "connect" ends connected. */
void mpddisconnect(bool announce);

}

#endif
