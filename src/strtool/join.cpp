/* mod::strtool: appending several builders with a separator between them */
#include "strtool.h"

#include <limits.h>
#include <stdlib.h>

namespace mod {

void strtool::join(const strtool *const *parts, unsigned count, const char *sep)
{
    unsigned seplen = sep ? (unsigned)strlen(sep) : 0;

    /* This builder may be one of the parts: it then stands for its text as
       the call found it, which stays in place at the front of the storage
       while the appends write behind it. */
    unsigned ownlen = length();

    if (autogrow && !bufleft) {
        /* One growth for the whole result instead of one per doubling. */
        uint64_t total = 0;
        for (unsigned i = 0; i < count; ++i)
            total += parts[i]->length();
        if (count > 1) total += (uint64_t)(count - 1) * seplen;
        if (total > UINT_MAX) abort();
        doautogrow(0, (unsigned)total, 0);
    }

    for (unsigned i = 0; i < count; ++i) {
        if (parts[i] == this)
            append(buf, ownlen);
        else
            append(*parts[i]);
        if (seplen && i + 1 < count) append(sep, seplen);
    }
}

}
