/* melodeck: loading the server's play queue into mpdqueue */
#ifndef MELODECK_QUEUERELOAD_H
#define MELODECK_QUEUERELOAD_H

struct mpd_connection;

namespace melodeck {

/* Empty mpdqueue and fill it with the length entries of the server's queue
   in position order, fetched in ranges.  The caller holds queuelock.  Stops
   early, as a success, when the thread is told to end.  False on a broken
   connection, an error reply, or fewer entries than length (the queue
   shrank since the status); the entries fetched so far stay. */
bool mpdqueuereload(mpd_connection *conn, unsigned length);

}

#endif
