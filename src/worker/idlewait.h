/* melodeck: the processing thread's wait between commands, in MPD's idle
   mode while connected, so that the server's news arrives at once */
#ifndef MELODECK_IDLEWAIT_H
#define MELODECK_IDLEWAIT_H

struct mpd_connection;

namespace melodeck {

enum mpdidleoutcome {
    IDLE_WOKEN,   /* a wake-up: commands to run, or deinit */
    IDLE_NEWS,    /* the server reported a change: a refresh is due */
    IDLE_TIMEOUT, /* nothing for ms */
    IDLE_FAILED,  /* entering or leaving idle mode failed: the connection's error */
};

/* Wait for a wake-up or the end of ms; with conn, also for the server's
   news (player, mixer, options, queue, outputs, rescans and the library
   they change).  News leaves idle mode behind;
   after a wake-up or the end of ms the server is still in it, for the
   next request to end (mpdidleendwith) or for mpdidleend.  The wake-up's
   count is left as it is: the caller clears it before its last look at
   the list.

   Idle mode is spoken on libmpdclient's asynchronous layer, beside the
   connection object, which knows nothing of it: so the request that ends
   it can go out through the connection object in the same write as the
   "noidle", and the object stays ready for every call. */
mpdidleoutcome mpdidlewait(mpd_connection *conn, unsigned ms);

/* Out of idle mode now, the answer waited for: IDLE_NEWS when it carried
   news, IDLE_WOKEN when not (or when the server was not in idle mode),
   IDLE_FAILED. */
mpdidleoutcome mpdidleend(mpd_connection *conn);

/* Out of idle mode with the next request: "noidle" waits in the output
   buffer and goes out with the request's own write, saving the round trip
   of waiting for its answer.  That answer comes first, so every request
   that may be the first after the wait reads it with mpdidleanswered
   between its send and its receive. */
void mpdidleendwith(mpd_connection *conn);

/* After a request's send: the idle answer ahead of the request's own read
   and put aside (the refresh that follows every command reads the state
   it announced).  True, at once, when none is to come; false when it
   could not be read, and the connection must go. */
bool mpdidleanswered(mpd_connection *conn);

/* After a command: idle mode ended for good, even when the command sent
   nothing; false when that failed, or when a request went out without
   reading the idle answer ahead of its own (its answer misread: the
   connection must go). */
bool mpdidlesettle(mpd_connection *conn);

/* The events (MPD_IDLE_... bits) of every idle answer read since the last
   call, wherever it was read: in the wait, or ahead of a request's
   answer; 0 for none. */
unsigned mpdidlenews();

/* The connection is gone: nothing of its idle mode is left. */
void mpdidleforget();

/* Why one of the calls above failed: mpdasyncfailure (asyncio.h). */

}

#endif
