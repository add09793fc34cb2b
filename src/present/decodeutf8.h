/* melodeck: UTF-8 into the host's 8-bit character set (ISO-8859-1), what
   it lacks folded to what it has */
#ifndef MELODECK_DECODEUTF8_H
#define MELODECK_DECODEUTF8_H

#include <stddef.h>

namespace melodeck {

/* Converts srclen bytes of UTF-8 into at most dstlen bytes and returns the
   number written; writes no terminator.  ASCII is copied; a well-formed
   sequence for U+0080..U+00FF gives its own byte; any other character
   shows as the folding table has it (foldtable.h): a letter as its
   ISO-8859-1 letter without the marks (r for r with caron, oe for the
   ligature), typographic quotes, dashes, the ellipsis and the bullet as
   their ASCII forms, the wide spaces as a space, and everything else
   (Greek, Cyrillic, Japanese, emoji) as nothing.  Overlong forms, stray
   continuation bytes and 0xFE/0xFF give nothing; a sequence broken by a
   non-continuation byte is dropped and decoding resumes at that byte; a
   sequence cut short by the end of the input ends the conversion, as does
   a destination too short for a character's whole fold.  No fold is
   longer than its character's UTF-8 form, so the result is never longer
   than the source.  When carry is not null it receives the number of
   source bytes consumed, so a caller can resume at a cut sequence. */
size_t decodeutf8(unsigned char *dst, size_t dstlen, const unsigned char *src, size_t srclen,
                  size_t *carry);

}

#endif
