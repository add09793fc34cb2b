#include "announcewait.h"

namespace melodeck {

static int awaited = -1; /* the song asked for */
static int leaving = -1; /* or: any song but this one */
static bool waiting = false;
static bool stopasked = false;

void mpdannounceawait(int id)
{
    awaited = id;
    leaving = -1;
    waiting = id >= 0;
}

void mpdannounceawaitchange(int id)
{
    awaited = -1;
    leaving = id;
    waiting = id >= 0;
}

void mpdannouncestop()
{
    waiting = false;
    stopasked = true;
}

bool mpdannouncewaits(int songid)
{
    if (!waiting) return false;
    waiting = false;
    return awaited >= 0 ? songid != awaited : songid == leaving;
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
