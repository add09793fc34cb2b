#include "actions.h"

#include "commandqueue.h"
#include "request.h"
#include "shell/locks.h"
#include "shell/readint.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

static int clamp(int n, int lo, int hi)
{
    return n < lo ? lo : n > hi ? hi : n;
}

bool mpdplay(const char *arg)
{
    if (arg[0]) return mpdanswered(connection.conn, mpd_send_play_pos(connection.conn, (unsigned)readint(arg)));
    return mpdanswered(connection.conn, mpd_send_play(connection.conn));
}

bool mpdpause(const char *)
{
    return mpdanswered(connection.conn, mpd_send_toggle_pause(connection.conn));
}

bool mpdstop(const char *)
{
    bool ok = mpdanswered(connection.conn, mpd_send_stop(connection.conn));

    /* What was queued before the stop is void, except the connection
       requests: they already moved connstate, which must keep matching. */
    takelock(cmdlock);
    mpdcmddiscard(mpdcmdbit(MPDCMD_CONNECT) | mpdcmdbit(MPDCMD_DISCONNECT));
    droplock(cmdlock);

    takelock(connlock);
    connection.songid = -1;
    connection.playstate = MPDPLAY_STOP;
    droplock(connlock);
    return ok;
}

bool mpdseekcmd(const char *arg)
{
    return mpdseek(readint(arg));
}

bool mpdprevious(const char *)
{
    return mpdanswered(connection.conn, mpd_send_previous(connection.conn));
}

bool mpdnext(const char *)
{
    return mpdanswered(connection.conn, mpd_send_next(connection.conn));
}

bool mpdvolumeup(const char *)
{
    /* volume is written only on this thread, so it is read unlocked; the
       sum cannot overflow, the cached value being at most 100. */
    return mpdsetvolume(connection.volume + 5);
}

bool mpdvolumedown(const char *)
{
    return mpdsetvolume(connection.volume - 5);
}

bool mpdvolume(const char *arg)
{
    return mpdsetvolume(readint(arg));
}

bool mpdmutecmd(const char *)
{
    return mpdmute();
}

bool mpdcrossfade(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_crossfade(connection.conn, (unsigned)clamp(readint(arg), 0, 30)));
}

bool mpdconsume(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_consume(connection.conn, readint(arg) != 0));
}

bool mpdrandom(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_random(connection.conn, readint(arg) != 0));
}

bool mpdrepeat(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_repeat(connection.conn, readint(arg) != 0));
}

bool mpdsingle(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_single(connection.conn, readint(arg) != 0));
}

bool mpdsetvolume(int volume)
{
    int v = clamp(volume, 0, 100);
    takelock(connlock);
    connection.volume = v;
    droplock(connlock);
    /* Sent without connlock, so that the game thread never waits on the
       server for a volume change. */
    return mpdanswered(connection.conn, mpd_send_set_volume(connection.conn, (unsigned)v));
}

bool mpdmute()
{
    if (connection.volume == 0) return mpdsetvolume(connection.mutedvolume);
    connection.mutedvolume = connection.volume;
    return mpdsetvolume(0);
}

/* The step is a single-precision float by definition (100 % of 180 s is
   179 s); the 32-bit build computes in the x87's wider registers, so the
   rounding is forced through memory. */
static float singleprecision(float x)
{
    volatile float stored = x;
    return stored;
}

bool mpdseek(int percent)
{
    /* The cached status may be older than a next or play just executed:
       asked now, it names the song that really plays. */
    mpd_status *status = mpdrunstatus(connection.conn);
    if (!status) return false;
    bool ok = true;
    if (mpd_status_get_state(status) == MPD_STATE_PLAY && mpd_status_get_song_id(status) >= 0) {
        int total = (int)mpd_status_get_total_time(status);
        float step = singleprecision((float)total / 100.0f);
        int pct = clamp(percent, 0, 100);
        double target = (double)pct * (double)step;
        ok = mpdanswered(connection.conn, mpd_send_seek_current(connection.conn, (float)(int)target, false));
    }
    mpd_status_free(status);
    return ok;
}

}
