/* melodeck: what the characters outside ISO-8859-1 show as in it, and the
   folding of ISO-8859-1 for searches and sorts.  The tables are generated
   at build time from Unicode's data (scripts/makefoldtable.py). */
#ifndef MELODECK_FOLDTABLE_H
#define MELODECK_FOLDTABLE_H

namespace melodeck {

/* The Unicode version the tables come from. */
extern const char MPDFOLD_UNICODE[];

/* By the high byte of a code point up to U+FFFF, its page of
   MPDFOLD_TEXT; page 0 folds nothing.  Each entry is the length of the
   fold (0 to 3) and its ISO-8859-1 bytes. */
extern const unsigned char MPDFOLD_PAGES[256];
extern const unsigned char MPDFOLD_TEXT[][256][4];

/* Each ISO-8859-1 byte with letter case and marks folded away: A, a, À
   and à alike as a. */
extern const unsigned char MPDFOLD_LATIN1[256];

/* What the code point cp (below 0x10000) shows as: its length first, then
   its bytes. */
inline const unsigned char *mpdfoldcodepoint(unsigned cp)
{
    return MPDFOLD_TEXT[MPDFOLD_PAGES[cp >> 8]][cp & 0xFF];
}

}

#endif
