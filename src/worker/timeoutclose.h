/* melodeck: closing a connection whose request timed out (processing
   thread) */
#ifndef MELODECK_TIMEOUTCLOSE_H
#define MELODECK_TIMEOUTCLOSE_H

struct mpd_connection;

namespace melodeck {

/* Whether the last failure on conn is a time-out, on libmpdclient's side
   or on the asynchronous layer's (asyncio.h): the server answered nothing
   for MPD_TIMEOUT_MS. */
bool mpdtimedout(mpd_connection *conn);

/* A request that timed out may still wait unread in the server's socket,
   the server stopped rather than gone (a SIGSTOP, a machine that
   sleeps): closed in the ordinary way, the server would read it once it
   goes on and carry it out, long after the player was told it failed.
   Makes the coming close of conn abortive instead: a reset, which has the
   server drop what it had not read.  Call before the connection is
   freed. */
void mpdresetonclose(mpd_connection *conn);

}

#endif
