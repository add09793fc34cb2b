/* melodeck: the server's text compared with what the player typed, both
   folded: letter case and marks ignored (é, è, ê and e alike), the server's
   UTF-8 taken as the game shows it, so that what can be read can be typed
   back ("Dvorak" finds "Dvořák", shown as "Dvorák") */
#ifndef MELODECK_FOLDEDTEXT_H
#define MELODECK_FOLDEDTEXT_H

#include "fixedstr.h"
#include "foldtable.h"

#include <stddef.h>

namespace melodeck {

/* Case and marks folded away within ISO-8859-1 (foldtable.h). */
inline unsigned char mpdfoldlatin1(unsigned char c)
{
    return MPDFOLD_LATIN1[c];
}

/* A text typed in the game's character set, folded, with what its search
   looks for first. */
struct mpdfoldedneedle {
    unsigned char text[FIXEDSTR_SIZE];
    size_t n;
    /* the ASCII bytes that fold to text[0] (the letter in either case, or
       the byte itself; both 0 when text[0] is none of ASCII's) */
    unsigned char first[2];
};

/* typed, cut to the 259 bytes of a fixedstr, folded. */
void mpdfoldneedle(mpdfoldedneedle &needle, const char *typed);

/* Whether the server's UTF-8 text from text to end, converted as the game
   shows it (decodeutf8.h) and folded, contains needle; an empty needle is
   in every text.  A NUL byte inside the range is a border that no match
   crosses, so that several values laid end to end are searched in one
   call. */
bool mpdfoldedcontains(const unsigned char *text, const unsigned char *end, const mpdfoldedneedle &needle);

/* Whether the server's NUL-terminated UTF-8 text, converted and folded,
   is needle, whole. */
bool mpdfoldedequals(const char *text, const mpdfoldedneedle &needle);

/* The order of two texts in the game's character set as a player reads
   them: case and marks folded away, and a run of digits by its value
   ("mix 2" before "mix 10", "Track 9" before "Track 10", leading zeros not
   counted); below 0 when a comes first, 0 when they are equal so. */
int mpdfoldedcompare(const char *a, const char *b);

}

#endif
