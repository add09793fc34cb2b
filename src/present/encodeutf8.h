/* melodeck: the host's 8-bit character set (ISO-8859-1) into UTF-8 */
#ifndef MELODECK_ENCODEUTF8_H
#define MELODECK_ENCODEUTF8_H

#include <stddef.h>

namespace melodeck {

/* Converts the NUL-terminated text src into UTF-8 in dst, which has room
   for dstlen bytes, and returns the number of text bytes written.  Bytes
   below 0x80 are copied, every other byte becomes its two-byte sequence;
   a character that does not fit whole is left out with the rest, and dst
   is always terminated when dstlen is at least 1.  Twice the length of
   src, plus one, always has room for all of it. */
size_t encodeutf8(char *dst, size_t dstlen, const char *src);

}

#endif
