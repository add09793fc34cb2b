/* melodeck: loading the server's play queue (processing thread) */
#ifndef MELODECK_QUEUERELOAD_H
#define MELODECK_QUEUERELOAD_H

#include "recvlisting.h"
#include "shell/queueentry.h"
#include "shell/vector.h"

struct mpd_connection;

namespace melodeck {

struct mpdrawlines;

enum mpdreloadresult {
    RELOAD_DONE,    /* every entry the status announced */
    RELOAD_STOPPED, /* the thread was told to end; the entries so far */
    RELOAD_SHORT,   /* the queue shrank since the status: the entries left;
                       the connection is fine */
    RELOAD_REFUSED, /* the server refused a request it need not know (an
                       older or another server): the error is cleared, the
                       connection is fine, the queue is to be loaded
                       another way */
    RELOAD_FAILED,  /* broken connection, broken answer, or a refusal that
                       could not be cleared */
};

/* Positions per range listing: a long queue costs a handful of round
   trips. */
static const unsigned QUEUE_BATCH = 1000;

/* Queue lengths from here on are a broken answer: the windows and ranges
   that count up to the length would wrap round 2^32 and never end (no
   server comes near it; its own limit is far below). */
static const unsigned QUEUE_LENGTH_BROKEN = 0xFFFFFFFFu - (1u << 17) + 1;


/* Ranges in flight at once: the one whose answer is read and those asked
   for behind it, which the server lists meanwhile.  mpd writes an answer
   out only once the request is done, so with one request at a time its
   work and the plug-in's reading never overlap. */
enum { PIPELINE_DEPTH = 3 };

/* Entries reserved at once for a new queue: a length no real server
   reports (a broken peer's) only grows the array as entries really
   arrive. */
enum { QUEUE_RESERVE_MAX = 1 << 16 };

/* What one listing that was to bring want songs and brought got means for
   the reload.  When another client shortened the queue since the status,
   a listing that starts past the new end, or asks for an id no longer
   there, is refused; one that runs past the end brings fewer songs.
   Neither is a fault: RELOAD_SHORT.  Any other refusal is cleared:
   RELOAD_REFUSED. */
mpdreloadresult mpdreloadoutcome(mpd_connection *conn, mpdlistingresult listing, unsigned got, unsigned want);

/* The same of a listing read straight from the socket (rawlines.h), whose
   refusal is held nowhere: no error to tell. */
mpdreloadresult mpdrawreloadoutcome(const mpdrawlines &r, mpdlistingresult listing, unsigned got, unsigned want);

/* Fill loaded, which the caller owns and which starts empty, with the
   length entries of the server's queue in position order, and ids, empty
   too, with their ids; streams says how many are streams.  Fetched in
   ranges, PIPELINE_DEPTH of them in flight (some hundred KB of answer, far
   from the server's output buffer, 8 MB by default), sent through
   libmpdclient's asynchronous layer and read straight from the socket
   (rawlines.h), so that the connection is as it was.  On a server that
   has it, the connection's tag set is first narrowed to the tags an entry
   keeps (and stays so: entrytags.h).  Takes no lock but cmdlock, for the run flag: the
   cached queue is not touched, so the game thread's queue reads never
   wait on it.  Never keeps more than length entries.  A length at or past
   QUEUE_LENGTH_BROKEN is a broken answer. */
mpdreloadresult mpdqueuereload(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded,
                               vector<unsigned> &ids, unsigned &streams);

/* The same in one listing of the whole queue, for a server that refuses
   ranges; a queue grown past length since the status breaks it off (the
   rest of the answer cannot be skipped): RELOAD_FAILED, as is a refusal,
   whose error stays. */
mpdreloadresult mpdqueuereloadwhole(mpd_connection *conn, unsigned length, vector<mpdentry *> &loaded);

}

#endif
