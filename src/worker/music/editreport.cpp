#include "queueedit.h"

#include "shell/console.h"
#include "shell/state.h"
#include "shell/values/readint.h"

#include <string.h>

namespace melodeck {

/* The server's queue length around an edit: the line names what the
   server did, a range cut at the end of the queue included. */
static bool measured(bool (*edit)(const char *), const char *arg, unsigned &before, unsigned &after)
{
    mpd_connection *conn = connection.conn;
    return mpdserverqueuelength(conn, before) && edit(arg) && mpdserverqueuelength(conn, after);
}

static void reportsongs(const char *done, unsigned n)
{
    conmsgsafe(MSG_INFO, "%s %u song%s", done, n, n == 1 ? "" : "s");
}

bool mpdqueuedelreported(const char *arg)
{
    unsigned before, after;
    if (!measured(mpdqueuedel, arg, before, after)) return false;
    /* Another client may have added meanwhile. */
    reportsongs("deleted", before > after ? before - after : 0);
    return true;
}

bool mpdqueueclearreported(const char *arg)
{
    unsigned before, after;
    if (!measured(mpdqueueclearall, arg, before, after)) return false;
    reportsongs("cleared", before);
    return true;
}

bool mpdqueueshufflereported(const char *arg)
{
    unsigned before, after;
    if (!measured(mpdqueueshuffle, arg, before, after)) return false;
    reportsongs("shuffled", after);
    return true;
}

bool mpdqueuemovereported(const char *arg)
{
    if (!mpdqueuemove(arg)) return false;
    /* The host thread let through "FROM TO", digits only. */
    const char *to = strchr(arg, ' ');
    conmsgsafe(MSG_INFO, "moved %d to %d", readint(arg), to ? readint(to + 1) : 0);
    return true;
}

}
