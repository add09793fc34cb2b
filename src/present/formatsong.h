/* melodeck: one song as a line of console text */
#ifndef MELODECK_FORMATSONG_H
#define MELODECK_FORMATSONG_H

struct mpd_song;

namespace melodeck {

struct mpdentry;

/* Expand format for song into buf (size bytes, always terminated when size
   is at least 1; the text is exactly the first size - 1 bytes of the full
   expansion).  Reads connection: the caller holds connlock.  A song that
   is not the one held as the current song shows elapsed time and per cent
   played as 0.  Its position (%P, from 1) is the status's for the current
   song, the song's own for another.  Returns buf. */
char *mpdformatsong(mpd_song *song, char *buf, int size, const char *format);

/* The same for an entry of the cached queue, which is never the current
   song: elapsed time and per cent played show 0; pos is its position in
   the queue (from 0; -1 shows none).  The caller holds connlock and
   queuelock. */
char *mpdformatentry(const mpdentry *entry, char *buf, int size, const char *format, int pos = -1);

/* The extra tags (MPDENTRY_DATE, ... of queueentry.h) that format shows:
   what a queue entry must keep beyond the six for it. */
unsigned mpdformatextras(const char *format);

}

#endif
