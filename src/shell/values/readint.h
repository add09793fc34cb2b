/* melodeck: numbers from request text */
#ifndef MELODECK_READINT_H
#define MELODECK_READINT_H

namespace melodeck {

/* The leading base-10 number as strtol reads it (blanks and a sign first,
   anything after the digits ignored, no digits give 0), saturated to the
   int range so that the 32-bit and the 64-bit build read every text alike.
   A null text reads as 0. */
int readint(const char *text);

}

#endif
