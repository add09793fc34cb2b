/* melodeck: one song as a line of console text */
#ifndef MELODECK_FORMATSONG_H
#define MELODECK_FORMATSONG_H

struct mpd_song;

namespace melodeck {

/* Expand format for song into buf (size bytes, always terminated when size
   is at least 1; the text is exactly the first size - 1 bytes of the full
   expansion).  Reads connection: the caller holds connlock, and queuelock
   too when song is a queue entry.  Returns buf. */
char *mpdformatsong(mpd_song *song, char *buf, int size, const char *format);

}

#endif
