/* mod::strtool: replacing occurrences of a search string */
#include "strtool.h"

namespace mod {

strtool &strtool::replace(const char *find, const char *repl, unsigned count)
{
    if (!find) return *this;
    unsigned findlen = (unsigned)strlen(find);

    /* One scratch builder for every round, sized like our storage so that
       most rounds never allocate. */
    strtool scratch(bufsize);
    for (unsigned round = 0; round < count; ++round) {
        /* From the start each time: a replacement that contains find is
           found again by the next round. */
        char *text = str();
        const char *hit = strstr(text, find);
        if (!hit) break;
        unsigned off = (unsigned)(hit - text);

        scratch.clear();
        scratch.append(text, off);
        scratch.append(repl);
        scratch.append(hit + findlen, length() - off - findlen);

        clear();
        append(scratch.buf, scratch.length());
    }
    return *this;
}

}
