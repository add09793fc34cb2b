/* melodeck: one entry of the cached play queue as text */
#ifndef MELODECK_QUEUESONG_H
#define MELODECK_QUEUESONG_H

namespace melodeck {

/* Album, artist, title and total time. */
extern const char MPD_DEFAULTQUEUEFMT[];

/* Entry pos expanded with format (null or empty: the default queue format),
   or "error: invalid song position".  The caller holds connlock and
   queuelock, or is the processing thread, the queue's only writer. */
char *mpdqueuegetsong(int pos, char *buf, int size, const char *format);

}

#endif
