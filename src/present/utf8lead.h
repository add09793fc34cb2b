/* melodeck: what a UTF-8 lead byte starts, as the conversion reads it */
#ifndef MELODECK_UTF8LEAD_H
#define MELODECK_UTF8LEAD_H

namespace melodeck {

/* Length of the sequence a lead byte starts; 0 for bytes that start none
   (continuation bytes, 0xFE, 0xFF).  Inline: it is asked once a
   character by the conversion and by the search that must find what the
   conversion shows. */
inline int utf8sequencelength(unsigned char c)
{
    if (c < 0x80) return 1;
    if (c < 0xC0) return 0;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    if (c < 0xFE) return 6;
    return 0;
}

}

#endif
