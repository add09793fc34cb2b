/*
 * Keeps several ranges of a listing in flight, though libmpdclient lets a connection have one
 * command open at a time. The first range goes through the connection, the others beneath it. Each
 * mpdpipelinenext then opens a command under which the connection reads the next waiting answer.
 * With no range left a ping serves for that, and mpdpipelinefinish reads the OKs owed to the
 * pings.
 */
#include "pipeline.h"

#include "worker/asyncio.h"
#include "recvlisting.h"

#include <mpd/async.h>
#include <mpd/client.h>
#include <stdio.h>
#include <string.h>

namespace melodeck {

namespace {

/* The next range's text, "START:END", and its end. */
unsigned nextrange(const mpdpipeline &p, char (&range)[32])
{
    // Needs sent below length, or the subtraction wraps. With length 10, step 4 and sent 8, 2 is
    // less than 4, giving "8:10".
    unsigned end = p.length - p.sent < p.step ? p.length : p.sent + p.step;
    snprintf(range, sizeof range, "%u:%u", p.sent, end);
    return end;
}

/* The next range, through libmpdclient's asynchronous layer; written out
   at once. */
bool sendahead(mpdpipeline &p)
{
    char range[32];
    unsigned end = nextrange(p, range);
    mpd_async *async = mpd_connection_get_async(p.conn);
    bool queued = p.argument ? mpd_async_send_command(async, p.command, p.argument, range, (const char *)0)
                             : mpd_async_send_command(async, p.command, range, (const char *)0);
    if (!queued) return false;
    p.sent = end;
    return mpd_async_io(async, MPD_ASYNC_EVENT_WRITE);
}

bool sendping(mpdpipeline &p)
{
    p.pings++;
    return mpd_send_command(p.conn, "ping", (const char *)0);
}

/* One OK line from the asynchronous layer, waiting for it as the
   connection would (deinit's cut of the socket ends the wait). */
bool recvok(mpd_connection *conn)
{
    char *line = mpdasyncline(mpd_connection_get_async(conn), mpdasyncnow());
    return line && strcmp(line, "OK") == 0;
}

}

bool mpdpipelinestart(mpdpipeline &p)
{
    p.sent = 0;
    p.pings = 0;
    if (!mpdpipelinenext(p)) return false;
    for (int k = 1; k < PIPELINE_DEPTH && p.sent < p.length; k++)
        if (!sendahead(p)) return false;
    return true;
}

bool mpdpipelinenext(mpdpipeline &p)
{
    if (p.sent >= p.length) return sendping(p);
    char range[32];
    unsigned end = nextrange(p, range);
    bool sent = p.argument ? mpd_send_command(p.conn, p.command, p.argument, range, (const char *)0)
                           : mpd_send_command(p.conn, p.command, range, (const char *)0);
    p.sent = end;
    return sent;
}

bool mpdpipelineskip(mpdpipeline &p, unsigned read)
{
    // One ping per unread range, a shorter last one included: read 4, sent 10 and step 4 make two
    // rounds.
    for (; read < p.sent; read += p.step)
        if (!sendping(p) || (!mpd_response_finish(p.conn) && !mpdlistingrefused(p.conn))) return false;
    return true;
}

bool mpdpipelinefinish(mpdpipeline &p)
{
    // Read beneath the connection, which has no command open for these OKs; left there, the next
    // command would take one as its answer.
    for (; p.pings > 0; p.pings--)
        if (!recvok(p.conn)) return false;
    return true;
}

}
