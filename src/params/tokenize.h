/* melodeck: splitting request values into words */
#ifndef MELODECK_TOKENIZE_H
#define MELODECK_TOKENIZE_H

#include "shell/vector.h"

namespace melodeck {

/* Split text in place, one delimiter character per token: the first token
   ends at delims[0], the next at delims[1], and once they are used up the
   next token is the whole rest of the text.  Each step skips a run of its
   delimiter first, as strtok does.  Tokens are appended to list and point
   into text; returns the list's length.  Keeps no state between calls. */
int strtokenize(vector<const char *> &list, char *text, const char *delims);

/* The queue requests' delimiters: a sub-command, an argument, the rest. */
extern const char QUEUE_DELIMS[];

}

#endif
