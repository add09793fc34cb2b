/*
 * Checks pos against the cached queue and settles the format, then leaves the expansion to
 * mpdformatentry; a position out of range gives an error text instead.
 */
#include "queuesong.h"

#include "copytext.h"
#include "formatsong.h"
#include "shell/state.h"

namespace melodeck {

char *mpdqueuegetsong(int pos, char *buf, int size, const char *format)
{
    if (size > 0) buf[0] = '\0';
    if (pos < 0 || pos >= mpdqueue.length()) return copytext(buf, size, "error: invalid song position");
    if (!format || !format[0]) format = connection.qfmt;
    return mpdformatentry(mpdqueue[pos], buf, size, format, pos);
}

}
