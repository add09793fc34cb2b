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

    if (count == ~0u) {
        /* "All" cannot mean rescanning until nothing is found: a replacement
           that contains find, an empty find, or one that completes a new
           occurrence with the text around it ("aab", "ab" -> "bbaa") would
           grow the text until memory runs out.  So it is one pass over the
           text as it is now, each occurrence replaced once, none of them
           overlapping, and nothing a replacement brought in looked at again. */
        char *text = str();
        const char *hit = strstr(text, find);
        if (!hit) return *this;
        const char *from = text;
        while (hit) {
            scratch.append(from, (unsigned)(hit - from));
            scratch.append(repl);
            from = hit + findlen;
            /* An empty find would match again at the same place for ever. */
            hit = findlen ? strstr(from, find) : 0;
        }
        /* Up to cur, not to the first NUL: what lies behind one stays. */
        scratch.append(from, (unsigned)(cur - from));

        clear();
        append(scratch.buf, scratch.length());
        return *this;
    }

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
