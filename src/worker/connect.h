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
    CONNECT_DROPPED,     /* no longer wanted: ended silently, nothing kept */
};

/* Open the connection from host, port and password, copied under connlock
   as it starts, and report the outcome in the console.  The player's
   connect (retry false) runs while connstate says connecting; a retry of
   the reconnect setting only while the player has asked for nothing
   (connstate disconnected), and it reports its success alone, or a
   refusal, which ends the retries, with "reconnect stopped".  Once the
   player asks for something else, or deinit clears the run flag, the
   connect is dropped: whatever its result, it says nothing, leaves
   connstate as they set it and closes what it made. */
mpdconnectresult mpdconnect(bool retry);

/* Close the connection, reset the shared state and discard the pending
   commands.  A pending connect survives while the thread keeps running, so
   "disconnect" followed by "connect" ends connected. */
void mpddisconnect(bool announce);

}

#endif
