/* mod::strtool: printf-style appending */
#include "strtool.h"

#include <stdio.h>

namespace mod {

/* A formatter that fails however much room it gets (an unconvertible wide
   character, say) would otherwise grow the builder until memory ran out. */
static const int FMT_FAILEDGROWTHS = 4;

int strtool::vfmt(const char *format, va_list args)
{
    int failures = 0;
    for (;;) {
        if (!bufleft && autogrow) doautogrow(0, 0, 0);

        va_list attempt;
        va_copy(attempt, args);
        int len = vsnprintf(cur, bufleft, format, attempt);
        va_end(attempt);

        if (len >= 0 && (unsigned)len < bufleft) {
            cur += len;
            bufleft -= len;
            return len;
        }
        if (!autogrow) return len;
        if (len < 0 && ++failures > FMT_FAILEDGROWTHS) return len;
        doautogrow(0, len < 0 ? 0 : (unsigned)len, 0);
    }
}

int strtool::fmt(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int len = vfmt(format, args);
    va_end(args);
    return len;
}

}
