#include "queueplay.h"

#include "queueedit.h"
#include "keptlist.h"
#include "shell/state.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdqueueplay(int code, const char *arg, bool &announcesong)
{
    switch (code) {
    case MPDCMD_INSERT:
        return mpdqueueinsert(arg);
    case MPDCMD_SEARCHPLAY:
        return mpdqueuesearchplay(arg, announcesong);
    default:
        return mpdqueueshow(arg);
    }
}

/* The server takes a position relative to the current song in every add
   from protocol 0.23.1 on ("add" gained its position last). */
static bool serverinserts(mpd_connection *conn)
{
    return mpd_connection_cmp_server_version(conn, 0, 23, 1) >= 0;
}

bool mpdqueueinsert(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_NAMED, line);
    if (pick == MPDPICK_REFUSED) return true;
    const mpdlistline *picked = pick == MPDPICK_FOUND ? &line : 0;
    mpd_status *status = mpdrunstatus(conn);
    if (!status) return false;
    unsigned before = mpd_status_get_queue_length(status);
    int current = mpd_status_get_song_pos(status);
    mpd_state state = mpd_status_get_state(status);
    mpd_status_free(status);
    bool playing = current >= 0 && (state == MPD_STATE_PLAY || state == MPD_STATE_PAUSE);

    unsigned after;
    if (playing && serverinserts(conn)) {
        if (!mpdaddchosen(conn, arg, picked, true)) return mpdaddrefused(conn, before);
        if (!mpdserverqueuelength(conn, after)) return false;
    } else {
        if (!mpdaddchosen(conn, arg, picked, false)) return mpdaddrefused(conn, before);
        if (!mpdserverqueuelength(conn, after)) return false;
        /* An older server adds at the end only; how many came is known
           only now (it refuses a range open at the end), so the move
           follows as a request of its own. */
        if (playing && after > before && (unsigned)current + 1 < before &&
            !mpdanswered(conn, mpd_send_move_range(conn, before, after, (unsigned)current + 1)))
            return false;
    }
    mpdreportfound(before, after, picked ? picked->shown : arg);
    return true;
}

}
