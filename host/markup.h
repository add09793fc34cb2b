/* melodeck-host: the console markup of the plug-in's texts, for a terminal
 * or for plain output.
 *
 * \f (0x0C) and the byte after it form a code: a digit picks a colour,
 * 's' saves the current colour, 'r' restores the last saved one, any other
 * code is dropped.  Text bytes are ISO-8859-1, the host's character set,
 * and come out as UTF-8; control characters come out as '?', so that a
 * song tag cannot steer the terminal. */
#ifndef MELODECK_HOST_MARKUP_H
#define MELODECK_HOST_MARKUP_H

#include <string>

/* With colour, ANSI colours and a reset at the end; without, the text
   alone. */
std::string rendermarkup(const std::string &text, bool colour);

/* The ANSI colour of a digit code (also for the host's own prefixes). */
const char *markupcolour(int digit);

/* A typed request in the host's bytes: the two characters \f become the
   markup byte and \\ one backslash, so that markup can be typed; text
   (UTF-8) becomes ISO-8859-1, U+0000..U+00FF one byte each, any other
   character folded as the plug-in folds the server's text (r for r with
   caron, "-" for a dash), or '?' when it has no fold; bytes that are not
   UTF-8 are taken as ISO-8859-1 already. */
std::string typedtohost(const std::string &typed);

#endif
