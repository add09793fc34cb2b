/* melodeck: the current song as text, and in the console */
#ifndef MELODECK_CURRENTPLAYING_H
#define MELODECK_CURRENTPLAYING_H

namespace melodeck {

/* The current song expanded with format (null or empty: cpfmt), or
   "stopped", or "error: not connected".  The caller holds connlock. */
char *mpdgetcurrentplaying(char *buf, int size, const char *format);

/* Print that text through conprintsafe as MSG_INFO; always 1.  The caller
   holds connlock. */
int mpdshowcurrentplaying(const char *format);

}

#endif
