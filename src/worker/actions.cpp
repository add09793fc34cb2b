#include "actions.h"

#include "announcewait.h"
#include "commandqueue.h"
#include "dialect.h"
#include "request.h"
#include "seekcurrent.h"
#include "shell/locks.h"
#include "shell/values/readint.h"
#include "shell/values/readseek.h"
#include "shell/values/readvalue.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

static int clamp(int n, int lo, int hi)
{
    return n < lo ? lo : n > hi ? hi : n;
}

bool mpdplay(const char *arg)
{
    if (arg[0]) {
        /* The processing thread is the cached queue's only writer: read
           unlocked.  Should it be behind, the announcement waits one
           refresh at most. */
        int pos = readint(arg);
        if (pos >= 0 && pos < mpdqueue.length()) mpdannounceawait((int)mpdqueue[pos]->id);
        return mpdanswered(connection.conn, mpd_send_play_pos(connection.conn, (unsigned)pos));
    }
    return mpdanswered(connection.conn, mpd_send_play(connection.conn));
}

bool mpdpause(const char *arg)
{
    bool changes;
    return mpdpauseto(arg, changes);
}

bool mpdpauseto(const char *arg, bool &changes)
{
    mpd_connection *conn = connection.conn;
    changes = true;
    int pause;
    if (!arg[0] || !readswitch(arg, pause)) return mpdanswered(conn, mpd_send_toggle_pause(conn));
    /* "pause 1" and "pause 0" say what the player wants, whatever the state
       the last refresh saw (a play just executed may not show in it yet):
       the server is asked.  One that finds it as wished, or stopped, has
       nothing to do and nothing to tell. */
    mpd_status *status = mpdrunstatus(conn);
    if (!status) return false;
    mpd_state state = mpd_status_get_state(status);
    mpd_status_free(status);
    changes = pause ? state == MPD_STATE_PLAY : state == MPD_STATE_PAUSE;
    return !changes || mpdanswered(conn, mpd_send_pause(conn, pause != 0));
}

bool mpdstop(const char *)
{
    bool ok = mpdanswered(connection.conn, mpd_send_stop(connection.conn));
    if (ok) mpdannouncestop();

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
    seekvalue seek;
    /* The host thread lets no other text through. */
    if (!readseek(arg, seek)) return true;
    return mpdseek(seek);
}

/* A next or prev with the count of those the player gave while it was
   pending (empty: one): the steps in one request, as one command list,
   which ends at the first the server refuses. */
static bool skip(bool (*send)(mpd_connection *), const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdannounceawaitchange(connection.songid);
    int count = arg[0] ? readint(arg) : 1;
    if (count <= 1) return mpdanswered(conn, send(conn));
    bool sent = mpd_command_list_begin(conn, false);
    for (int i = 0; sent && i < count; i++) sent = send(conn);
    return mpdanswered(conn, sent && mpd_command_list_end(conn));
}

bool mpdprevious(const char *arg)
{
    return skip(mpd_send_previous, arg);
}

bool mpdnext(const char *arg)
{
    return skip(mpd_send_next, arg);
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
    int n = readint(arg);
    if (!startswithsign(arg)) return mpdsetvolume(n);
    /* A change from the cached volume, as volp and volm make; the clamp
       first, so that the sum cannot overflow. */
    return mpdsetvolume(connection.volume + clamp(n, -100, 100));
}

bool mpdmutecmd(const char *)
{
    return mpdmute();
}

bool mpdcrossfade(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_crossfade(connection.conn, (unsigned)clamp(readint(arg), 0, 30)));
}

/* on/off, yes/no, true/false or a number; the host thread refused the rest. */
static bool modeon(const char *arg)
{
    int n;
    readswitch(arg, n);
    return n != 0;
}

static bool oneshot(const char *arg)
{
    int n;
    return readmode(arg, n) && n == MPDMODE_ONESHOT;
}

bool mpdconsume(const char *arg)
{
    /* libmpdclient has no one-shot consume (mpd 0.24's), so it goes out
       as the server's own word; a server without it refuses the word. */
    if (oneshot(arg)) return mpdanswered(connection.conn, mpd_send_command(connection.conn, "consume", "oneshot", NULL));
    return mpdanswered(connection.conn, mpd_send_consume(connection.conn, modeon(arg)));
}

bool mpdrandom(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_random(connection.conn, modeon(arg)));
}

bool mpdrepeat(const char *arg)
{
    return mpdanswered(connection.conn, mpd_send_repeat(connection.conn, modeon(arg)));
}

bool mpdsingle(const char *arg)
{
    if (oneshot(arg)) return mpdanswered(connection.conn, mpd_send_single_state(connection.conn, MPD_SINGLE_ONESHOT));
    return mpdanswered(connection.conn, mpd_send_single(connection.conn, modeon(arg)));
}

bool mpdsetvolume(int volume)
{
    int v = clamp(volume, 0, 100);
    takelock(connlock);
    connection.volume = v;
    droplock(connlock);
    /* Sent without connlock, so that the game thread never waits on the
       server for a volume change. */
    bool ok = mpdanswered(connection.conn, mpd_send_set_volume(connection.conn, (unsigned)v));
    serverdialect.setzero = ok && v == 0;
    return ok;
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

/* To or past the end of the song is where it ends: the next song, or the
   stop after the last one unless repeat is on.  mpd itself would refuse
   such a seek when the song has only just begun ("Decoder failed to
   seek"), a failure the player never asked for. */
static bool mpdseekend(mpd_connection *conn)
{
    return mpdanswered(conn, mpd_send_next(conn));
}

bool mpdseek(const seekvalue &seek)
{
    /* The cached status may be older than a next or play just executed:
       asked now, it names the song that really plays. */
    mpd_status *status = mpdrunstatus(connection.conn);
    if (!status) return false;
    bool ok = true;
    if (mpd_status_get_state(status) == MPD_STATE_PLAY && mpd_status_get_song_id(status) >= 0) {
        int total = (int)mpd_status_get_total_time(status);
        double target = seek.amount;
        if (seek.kind == SEEK_PERCENT) {
            float step = singleprecision((float)total / 100.0f);
            target = (int)((double)clamp(seek.amount, 0, 100) * (double)step);
        } else if (seek.kind == SEEK_BY) {
            /* From the elapsed time the server reports now, not the last
               refresh's; before the start is the start. */
            target = mpd_status_get_elapsed_ms(status) / 1000.0 + seek.amount;
            if (target < 0) target = 0;
        }
        bool atend = total > 0 && (target >= total || (seek.kind == SEEK_PERCENT && seek.amount >= 100));
        ok = atend ? mpdseekend(connection.conn) : mpdseekcurrent(connection.conn, status, target);
    }
    mpd_status_free(status);
    return ok;
}

}
