#include "queuereload.h"

#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

enum { QUEUE_RESERVE_MAX = 1 << 16 };

static bool stoprequested()
{
    takelock(cmdlock);
    bool stop = !processcommands;
    droplock(cmdlock);
    return stop;
}

bool mpdqueuereload(mpd_connection *conn, unsigned length)
{
    mpdqueueclear();
    /* Room for the whole queue at once; a length no real server reports
       (a broken peer's) only grows the array as entries really arrive. */
    mpdqueue.reserve(length < QUEUE_RESERVE_MAX ? (int)length : QUEUE_RESERVE_MAX);
    for (unsigned pos = 0; pos < length; pos++) {
        if (stoprequested()) return true;
        mpd_song *song = mpd_run_get_queue_song_pos(conn, pos);
        if (!song) return false;
        mpdqueue.add(song);
    }
    return true;
}

}
