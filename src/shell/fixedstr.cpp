/*
 * Copies text into a fixed buffer, cut to fit and terminated.
 */
#include "fixedstr.h"

#include <string.h>

namespace melodeck {

void fixedstrcopy(fixedstr &dst, const char *src)
{
    strncpy(dst, src ? src : "", FIXEDSTR_SIZE - 1);
    dst[FIXEDSTR_SIZE - 1] = '\0';
}

}
