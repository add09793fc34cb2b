#include "queueplay.h"

#include "addcount.h"
#include "queueedit.h"
#include "keptlist.h"
#include "shell/state.h"
#include "worker/dialect.h"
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

/* The entries from first on, n of them, one move each to to, to + 1, ...,
   in command lists: each leaves the positions of those still to go, which
   lie behind it. */
static bool moveeach(mpd_connection *conn, unsigned first, unsigned n, unsigned to)
{
    for (unsigned done = 0; done < n;) {
        unsigned k = n - done < MPDEDIT_LISTSIZE ? n - done : MPDEDIT_LISTSIZE;
        bool sent = mpd_command_list_begin(conn, false);
        for (unsigned i = done; sent && i < done + k; i++) sent = mpd_send_move(conn, first + i, to + i);
        if (!mpdanswered(conn, sent && mpd_command_list_end(conn))) return false;
        done += k;
    }
    return true;
}

/* The n entries from first on moved to to, ahead of where they stand:
   as a range, or on a server that reads none (BPD) one by one. */
static bool moverun(mpd_connection *conn, unsigned first, unsigned n, unsigned to)
{
    if (serverdialect.norangemove) return moveeach(conn, first, n, to);
    if (mpdanswered(conn, mpd_send_move_range(conn, first, first + n, to))) return true;
    /* The run was just added, within the queue: an argument refused is the
       range itself. */
    if (!mpdrefusedargument(conn) || !moveeach(conn, first, n, to)) return false;
    serverdialect.norangemove = true;
    return true;
}

bool mpdqueueinsert(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_NAMED, line);
    if (pick == MPDPICK_REFUSED) return true;
    if (pick == MPDPICK_NONE && mpdlistfindshown(arg, line)) pick = MPDPICK_FOUND;
    const mpdlistline *picked = pick == MPDPICK_FOUND ? &line : 0;
    mpd_status *status = mpdrunstatus(conn);
    if (!status) return false;
    unsigned before = mpd_status_get_queue_length(status);
    int current = mpd_status_get_song_pos(status);
    mpd_state state = mpd_status_get_state(status);
    mpd_status_free(status);
    bool playing = current >= 0 && (state == MPD_STATE_PLAY || state == MPD_STATE_PAUSE);

    bool inserts = playing && serverinserts(conn);
    mpdaddforget();
    if (!mpdaddchosen(conn, arg, picked, inserts)) return mpdaddfailed(conn);
    /* An older server adds at the end only; how many came is known only
       now (it refuses a range open at the end), so the move follows as a
       request of its own.  Should the server refuse it, the songs are in
       the queue all the same, and the player is told so first. */
    if (addcount.before != MPDADD_UNKNOWN) before = addcount.before;
    if (playing && !inserts && addcount.added > 0 && (unsigned)current + 1 < before &&
        !moverun(conn, before, addcount.added, (unsigned)current + 1)) {
        mpdreportcount(addcount.added);
        return false;
    }
    mpdreportfound(picked ? picked->shown : arg);
    return true;
}

}
