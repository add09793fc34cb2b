/*
 * Converts straight into dst, holding back one byte so that even a full conversion has room for
 * its terminator.
 */
#include "servertext.h"

#include "decodeutf8.h"

#include <string.h>

namespace melodeck {

void mpdservertext(fixedstr &dst, const char *text)
{
    size_t n = text ? decodeutf8((unsigned char *)dst, FIXEDSTR_SIZE - 1, (const unsigned char *)text,
                                 strlen(text), 0)
                    : 0;
    dst[n] = '\0';
}

}
