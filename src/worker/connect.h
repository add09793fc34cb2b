/* melodeck: opening and closing the one MPD connection (processing thread) */
#ifndef MELODECK_CONNECT_H
#define MELODECK_CONNECT_H

namespace melodeck {

enum { MPD_TIMEOUT_MS = 5000 };

enum mpdconnectresult {
    CONNECT_DONE,
    CONNECT_OPEN,        /* a connection exists already; nothing printed */
    CONNECT_UNREACHABLE, /* no server answered, or the connection broke */
    CONNECT_REFUSED,     /* the server refused the password */
};

/* Open the connection from host, port and password; reports the outcome in
   the console, the failures only unless quiet (a retry of the reconnect
   setting, which fails silently). */
mpdconnectresult mpdconnect(bool quiet);

/* Close the connection, reset the shared state and discard the pending
   commands.  A pending connect survives while the thread keeps running, so
   "disconnect" followed by "connect" ends connected. */
void mpddisconnect(bool announce);

}

#endif
