/*
 * Turns one cached queue entry into display text, or gives an error text for a bad position.
 */
#include "queuesong.h"

#include "copytext.h"
#include "formatsong.h"
#include "shell/state.h"

namespace melodeck {

const char MPD_DEFAULTQUEUEFMT[] = "\f7%a: \f7%A | %T \f9[%t]\fr";

char *mpdqueuegetsong(int pos, char *buf, int size, const char *format)
{
    if (size > 0) buf[0] = '\0';
    // The range is checked here because the vector's operator[] checks nothing.
    if (pos < 0 || pos >= mpdqueue.length()) return copytext(buf, size, "error: invalid song position");
    if (!format || !format[0]) format = MPD_DEFAULTQUEUEFMT;
    return mpdformatentry(mpdqueue[pos], buf, size, format);
}

}
