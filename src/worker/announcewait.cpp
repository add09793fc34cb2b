#include "announcewait.h"

#include "asyncio.h"
#include "processthread.h"

namespace melodeck {

/* Past the timed refresh of the wait between commands, which comes a
   PROCESS_WAIT_MS after the last command at the latest: refreshes that
   follow each other at once give a slow server no time. */
enum { ANNOUNCE_WAIT_MS = PROCESS_WAIT_MS + PROCESS_WAIT_MS / 2 };

static int awaited = -1; /* the song asked for */
static int leaving = -1; /* or: any song but this one */
static bool waiting = false;
static long long until = 0;
static bool stopasked = false;

static void await(int id, int notid)
{
    awaited = id;
    leaving = notid;
    waiting = id >= 0 || notid >= 0;
    until = mpdasyncnow() + ANNOUNCE_WAIT_MS;
}

void mpdannounceawait(int id)
{
    await(id, -1);
}

void mpdannounceawaitchange(int id)
{
    await(-1, id);
}

void mpdannouncestop()
{
    waiting = false;
    stopasked = true;
}

bool mpdannouncewaits(int songid)
{
    if (!waiting) return false;
    bool wrong = awaited >= 0 ? songid != awaited : songid == leaving;
    if (wrong && mpdasyncnow() < until) return true;
    waiting = false;
    return false;
}

bool mpdannouncestopped(bool stopped)
{
    bool show = stopasked && stopped;
    stopasked = false;
    return show;
}

void mpdannounceforget()
{
    waiting = stopasked = false;
    awaited = leaving = -1;
}

}
