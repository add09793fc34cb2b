#include "tokenize.h"

#include <string.h>

namespace melodeck {

const char QUEUE_DELIMS[] = "  ";

int strtokenize(vector<const char *> &list, char *text, const char *delims)
{
    /* strtok_r, not strtok: the game or another plug-in may be in the
       middle of a strtok scan of its own on another thread. */
    char *save = 0;
    char set[2] = {delims[0], '\0'};
    const char *delim = delims;
    char *token = strtok_r(text, set, &save);
    while (token) {
        list.add(token);
        if (*delim == '\0') break;
        set[0] = *++delim;
        token = strtok_r(0, set, &save);
    }
    return list.length();
}

}
