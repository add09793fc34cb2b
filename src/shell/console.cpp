/*
 * Formats a message into a stack buffer, cut to fit, and passes it to the host behind the
 * plug-in's name.
 */
#include "console.h"

#include "state.h"

#include <stdarg.h>
#include <stdio.h>

namespace melodeck {

static void formatinto(fixedstr &text, const char *format, va_list args)
{
    vsnprintf(text, FIXEDSTR_SIZE, format, args);
    text[FIXEDSTR_SIZE - 1] = '\0';
}

void conmsg(int type, const char *format, ...)
{
    fixedstr text;
    va_list args;
    va_start(args, format);
    formatinto(text, format, args);
    va_end(args);
    // The finished text is an argument, not the format, so a percent sign in it is not expanded
    // again.
    plughost->conprint(type, "%s: %s", PLUGIN_NAME, text);
}

void conmsgsafe(int type, const char *format, ...)
{
    fixedstr text;
    va_list args;
    va_start(args, format);
    formatinto(text, format, args);
    va_end(args);
    plughost->conprintsafe(type, "%s: %s", PLUGIN_NAME, text);
}

}
