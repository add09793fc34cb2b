/* melodeck: receiving the songs of a queue listing (processing thread) */
#ifndef MELODECK_RECVLISTING_H
#define MELODECK_RECVLISTING_H

#include "shell/queueentry.h"
#include "shell/vector.h"

struct mpd_connection;

namespace melodeck {

struct mpdentrydraft;
struct mpdrawlines;

enum mpdlistingresult { LISTING_DONE, LISTING_STOPPED, LISTING_FAILED };

/* The songs of a listing already asked for (a range, or one id) that is to
   bring at most want songs, appended to loaded as records as they
   complete; got says how many.  The run flag is looked at before every
   song kept, so that deinit never waits for a long listing, and a listing
   that brings more than it was asked for is a broken answer: reading it on
   would let a broken server grow the game's memory without end.  draft is
   the caller's scratch. */
mpdlistingresult mpdrecvlisting(mpd_connection *conn, unsigned want, mpdentrydraft &draft,
                                vector<mpdentry *> &loaded, unsigned &got);

/* The same read straight from the socket (rawlines.h), in 64 KB pieces
   where libmpdclient takes 4 KB, each a poll and a read: the reload's
   100,000 songs are 25 MB of lines.  Each record's id goes to ids, and
   streams counts those that are streams, while the record is at hand: a
   pass over 100,000 records after the listing costs milliseconds.  The
   run flag is looked at every RAW_STOP_SONGS songs.  An error line ends
   it LISTING_FAILED with r.refused and r.code; a broken answer or
   connection, LISTING_FAILED, says why for the thread's error line
   (asyncio.h). */
mpdlistingresult mpdrecvrawlisting(mpdrawlines &r, unsigned want, mpdentrydraft &draft,
                                   vector<mpdentry *> &loaded, vector<unsigned> &ids, unsigned &streams,
                                   unsigned &got);

/* The listing was refused because what it named is gone (a position past
   the end, an id no longer in the queue), and the error is cleared: the
   queue changed since the status, which is no fault. */
bool mpdlistinggone(mpd_connection *conn);

/* The server refused the request (an older protocol, another server's
   own), and the error is cleared: the connection is fine. */
bool mpdlistingrefused(mpd_connection *conn);

/* mpd writes a long answer as fast as its socket lets it, and its socket
   waits for our acknowledgements of what came; the kernel holds those back
   (up to 40 ms) while little arrives at once, so that on loopback an
   answer of a few hundred songs stood still that long.  Pushing the
   pending acknowledgement out every so often keeps it flowing. */
void mpdpushack(mpd_connection *conn);

}

#endif
