/*
 * Formats printf-style arguments into the caller's buffer, which must outlive the formatter's use.
 */
#include "stringformatter.h"

#include <stdarg.h>
#include <stdio.h>

namespace melodeck {

void stringformatter::operator()(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(buf, FIXEDSTR_SIZE, format, args);
    va_end(args);
    buf[FIXEDSTR_SIZE - 1] = '\0';
}

}
