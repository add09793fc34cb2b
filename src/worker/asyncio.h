/* melodeck: requests and answers on libmpdclient's asynchronous layer,
   beside the connection object, within the connection's time-out
   (processing thread) */
#ifndef MELODECK_ASYNCIO_H
#define MELODECK_ASYNCIO_H

struct mpd_async;

namespace melodeck {

/* The connection object never sees what goes wrong on its layer: its
   error stays clear, and the error line takes the reason from
   mpdasyncfailure.  Each call below keeps its reason when it fails. */

/* Now on the monotonic clock, in ms, to count a time-out from. */
long long mpdasyncnow();

/* What the output buffer holds, written out: false when the write failed
   or the time-out passed. */
bool mpdasyncflush(mpd_async *async);

/* The next answer line, without its newline, valid until the next read:
   null when the connection broke or the time-out counted from start
   passed. */
char *mpdasyncline(mpd_async *async, long long start);

/* How a line reader's wait for the socket ended. */
enum mpdasyncwaited {
    ASYNC_READABLE, /* bytes (or the connection's end) are there to read */
    ASYNC_WRITTEN,  /* only some of what the layer holds to send went out */
    ASYNC_FAILED,   /* the time-out passed, or the wait or the write failed */
};

/* The wait of every line reader on the layer, whichever buffer it reads
   into (the layer's own, above, or the long answers' larger one,
   queue/rawlines.h): until the socket has something to read, within the
   connection's time-out counted from start, writing out meanwhile what the
   layer holds to send as the socket takes it. */
mpdasyncwaited mpdasyncawait(mpd_async *async, long long start);

/* Keep why as the reason of a failure found by the caller; false, for its
   return. */
bool mpdasyncfail(const char *why);

/* The same with the layer's own error as the reason: a request it would
   not queue. */
bool mpdasynclayerfailed(mpd_async *async);

/* Why the last failure on the layer happened, 0 when none did since
   mpdasyncclear. */
const char *mpdasyncfailure();
void mpdasyncclear();

}

#endif
