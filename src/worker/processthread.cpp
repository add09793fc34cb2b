#include "processthread.h"

#include "actions.h"
#include "commandqueue.h"
#include "connect.h"
#include "refresh.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <pthread.h>
#include <signal.h>

namespace melodeck {

typedef bool (*mpdaction)(const char *arg);

struct dispatchentry {
    mpdaction action;
    bool announce; /* the song is to be announced after it, whatever the result */
};

/* Player actions by command code, MPDCMD_PLAY to MPDCMD_SINGLE. */
static const dispatchentry playeractions[] = {
    {mpdplay, true},       {mpdpause, true},      {mpdstop, false},     {mpdseekcmd, false},
    {mpdprevious, true},   {mpdnext, true},       {mpdvolumeup, false}, {mpdvolumedown, false},
    {mpdvolume, false},    {mpdmutecmd, true},    {mpdcrossfade, false}, {mpdconsume, false},
    {mpdrandom, false},    {mpdrepeat, false},    {mpdsingle, false},
};
static_assert(sizeof(playeractions) / sizeof(playeractions[0]) == MPDCMD_SINGLE - MPDCMD_PLAY + 1,
              "one action per player command");

/* Runs one command; false when it failed. */
static bool execute(const mpdcommand &cmd, bool &announcesong)
{
    switch (cmd.code) {
    case MPDCMD_CONNECT: {
        bool ok = mpdconnect();
        announcesong = true;
        return ok;
    }
    case MPDCMD_DISCONNECT:
        mpddisconnect(true);
        return true;
    case MPDCMD_REFRESH:
        if (!connection.conn) return true;
        return mpdrefresh(announcesong);
    }
    if (cmd.code < MPDCMD_PLAY || cmd.code > MPDCMD_SINGLE) return true;
    /* Every disconnect discards the player commands, so none should find the
       connection gone; if one ever does, there is nothing to act on. */
    if (!connection.conn) return true;
    const dispatchentry &entry = playeractions[cmd.code - MPDCMD_PLAY];
    bool ok = entry.action(cmd.arg);
    if (entry.announce) announcesong = true;
    return ok;
}

/* The error path: report, drop the connection and everything pending. */
static void commandfailed(const mpdcommand &cmd)
{
    const char *text = 0;
    if (connection.conn && mpd_connection_get_error(connection.conn) != MPD_ERROR_SUCCESS)
        text = mpd_connection_get_error_message(connection.conn);
    conmsgsafe(MSG_ERROR, "mpd command error (cmd: %d) (%s)", cmd.code, text ? text : "unknown");
    mpddisconnect(true);
}

/* Sleep until signalled or PROCESS_WAIT_MS pass.  The list and the run flag
   are looked at again under processlock, which every wake-up takes, so a
   command queued after the loop found the list empty is never slept over. */
static void idlewait()
{
    takelock(processlock);
    takelock(cmdlock);
    bool idle = processcommands && mpdcommands.empty();
    droplock(cmdlock);
    if (idle && waitprocesssignal(PROCESS_WAIT_MS) == 1 && connection.conn) {
        takelock(cmdlock);
        mpdcmdappendrefresh();
        droplock(cmdlock);
    }
    droplock(processlock);
}

/* libmpdclient writes to its socket without MSG_NOSIGNAL: a second write
   to a connection the server has reset would raise SIGPIPE, whose default
   action ends the whole game.  Blocked in this thread alone, the write
   fails with EPIPE and takes the ordinary error path; the game's own
   signal handling stays as the game set it. */
static void blocksigpipe()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, 0);
}

int mpdprocess(void *)
{
    blocksigpipe();
    bool announcesong = false;
    for (;;) {
        takelock(cmdlock);
        if (!processcommands) {
            droplock(cmdlock);
            mpddisconnect(false);
            return 0;
        }
        mpdcommand *cmd = mpdcmdtake();
        droplock(cmdlock);
        if (!cmd) {
            idlewait();
            continue;
        }

        if (execute(*cmd, announcesong)) {
            if (cmd->code != MPDCMD_REFRESH && connection.conn) {
                takelock(cmdlock);
                mpdcmdappendrefresh();
                droplock(cmdlock);
            }
        } else {
            /* mpdconnect has said why; and a failure during deinit comes
               from its cut of the connection, nothing to tell the player. */
            if (cmd->code == MPDCMD_CONNECT || mpdstopping())
                mpddisconnect(false);
            else
                commandfailed(*cmd);
            announcesong = false;
        }
        delete cmd;
    }
}

}
