/* mod::strtool: cutting the text with one delimiter character per step */
#include "strtool.h"

#include "shell/vector.h"

namespace mod {

int strtool::tokenize(const char *delims, strtool **out)
{
    if (!out || !delims || !*delims || !length()) return 0;

    /* strtok_r writes into what it scans, and our text must not change:
       work on a copy, on the stack for the short texts that are the rule. */
    unsigned len = length();
    char stackcopy[512];
    char *copy = len < sizeof stackcopy ? stackcopy : new char[(size_t)len + 1];
    memcpy(copy, buf, len);
    copy[len] = '\0';

    /* strtok_r, not strtok: the game may be in the middle of a strtok scan
       of its own.  Once delims is used up, the empty set takes the rest. */
    melodeck::vector<const char *> tokens;
    const char *delim = delims;
    char set[2] = {*delim, '\0'};
    char *save = 0;
    for (char *token = strtok_r(copy, set, &save); token; token = strtok_r(0, set, &save)) {
        tokens.add(token);
        if (!*delim) break;
        set[0] = *++delim;
    }

    strtool *pieces = new strtool[tokens.length()];
    for (int i = 0; i < tokens.length(); ++i)
        pieces[i].append(tokens[i]);
    if (copy != stackcopy) delete[] copy;
    *out = pieces;
    return tokens.length();
}

}
