/* melodeck-host: a printf-style format applied to its arguments, whatever
   the length: what a host does with every console line of the plug-in. */
#ifndef MELODECK_HOST_VFORMAT_H
#define MELODECK_HOST_VFORMAT_H

#include <stdarg.h>
#include <string>

std::string vformat(const char *format, va_list args);

#endif
