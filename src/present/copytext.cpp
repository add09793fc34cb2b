/*
 * Fits a text into a caller's buffer; sizes below 1 write nothing.
 */
#include "copytext.h"

#include <string.h>

namespace melodeck {

char *copytext(char *buf, int size, const char *text)
{
    if (size <= 0) return buf;
    strncpy(buf, text, size);
    buf[size - 1] = '\0';
    return buf;
}

}
