/* mod::strtool: cutting the text at a separator string */
#include "strtool.h"

namespace mod {

int strtool::split(const char *sep, strtool **out)
{
    if (!out || !sep || !*sep || !length()) return 0;
    unsigned seplen = (unsigned)strlen(sep);
    const char *text = str();

    /* Count first, so that the pieces get one array of the right size. */
    unsigned n = 1;
    for (const char *at = strstr(text, sep); at; at = strstr(at + seplen, sep))
        ++n;

    strtool *pieces = new strtool[n];
    if (n == 1) {
        pieces[0].append(buf, length());
    } else {
        const char *from = text;
        unsigned i = 0;
        for (const char *at = strstr(text, sep); at; at = strstr(at + seplen, sep)) {
            pieces[i++].append(from, (unsigned)(at - from));
            from = at + seplen;
        }
        pieces[i].append(from, (unsigned)(cur - from));
    }
    *out = pieces;
    return (int)n;
}

}
