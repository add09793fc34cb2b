/* melodeck: a fixed text into a caller's buffer */
#ifndef MELODECK_COPYTEXT_H
#define MELODECK_COPYTEXT_H

namespace melodeck {

/* Copy text cut to size - 1 bytes and terminate the buffer's last byte. */
char *copytext(char *buf, int size, const char *text);

}

#endif
