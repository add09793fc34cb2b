/* melodeck: one entry of the cached play queue as text */
#ifndef MELODECK_QUEUESONG_H
#define MELODECK_QUEUESONG_H

namespace melodeck {

/* Entry pos expanded with format (null or empty: the player's qfmt), or
   "error: invalid song position".  The caller holds connlock and
   queuelock; the processing thread, the queue's only writer, may read the
   queue without queuelock, but qfmt is the game thread's: it passes its
   own copy of it. */
char *mpdqueuegetsong(int pos, char *buf, int size, const char *format);

}

#endif
