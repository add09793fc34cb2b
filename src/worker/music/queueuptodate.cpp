#include "queueplay.h"

#include "shell/state.h"
#include "worker/refresh.h"
#include "worker/request.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdqueueuptodate(bool &announcesong)
{
    mpd_status *status = mpdrunstatus(connection.conn);
    if (!status) return false;
    /* The processing thread writes what it compares alone, so it reads it
       unlocked; and when nothing differs it takes no lock at all, so that a
       search costs the game thread nothing. */
    bool same = connection.queueversion != 0 && mpd_status_get_queue_version(status) == connection.queueversion &&
                mpd_status_get_song_id(status) == connection.songid &&
                mpd_status_get_song_pos(status) == connection.songpos &&
                (int)mpd_status_get_state(status) == connection.playstate;
    mpd_status_free(status);
    return same || mpdrefresh(announcesong);
}

}
