#include "processthread.h"

#include "actions.h"
#include "asyncio.h"
#include "commandqueue.h"
#include "connect.h"
#include "dialect.h"
#include "heldrefusal.h"
#include "idlewait.h"
#include "music/queueedit.h"
#include "music/queueplay.h"
#include "present/servertext.h"
#include "reconnect.h"
#include "server/servercommands.h"
#include "refresh.h"
#include "timeoutclose.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/serverextras.h"
#include "shell/state.h"

#include <mpd/client.h>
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

/* What the thread keeps from one command to the next. */
struct threadstate {
    bool announcesong;
    mpdretry retry;
};

/* A refresh of the thread's own at the end of the list. */
static void queuerefresh()
{
    takelock(cmdlock);
    mpdcmdappendrefresh();
    droplock(cmdlock);
}

/* News read with an idle answer, in the wait or ahead of a request's own
   answer, while the cached queue was at version before or later, for the
   refresh that follows: the outputs are listed again once they changed;
   after a library update, which may have retagged queued songs that a
   refresh took over since, one more refresh looks at them again. */
static void notenews(unsigned before)
{
    unsigned events = mpdidlenews();
    if (events & MPD_IDLE_OUTPUT) serverextras.outputsstale = true;
    if (events && mpdrefreshnews((events & MPD_IDLE_DATABASE) != 0, before)) queuerefresh();
}

/* Those that read the cached queue, or the current song (addto). */
static bool readscachedqueue(int code)
{
    return code == MPDCMD_FIND || code == MPDCMD_SEARCHPLAY || code == MPDCMD_SHOW || code == MPDCMD_ADDTO;
}

/* Runs one command; false when it failed. */
static bool execute(const mpdcommand &cmd, threadstate &ts)
{
    bool &announcesong = ts.announcesong;
    switch (cmd.code) {
    case MPDCMD_CONNECT: {
        /* The player's connect replaces any retry, and may start its own
           when the server cannot be reached. */
        mpdretrycancel(ts.retry);
        mpdconnectresult result = mpdconnect(false);
        /* Dropped, it has closed what it made and said nothing: the
           player's disconnect behind it, or deinit, takes over, and a reset
           here would discard that disconnect. */
        if (result != CONNECT_DONE && result != CONNECT_DROPPED) mpdconnectfailed(ts.retry, result);
        announcesong = true;
        return result == CONNECT_DONE;
    }
    case MPDCMD_DISCONNECT:
        /* The player's own disconnect is final. */
        mpdretrycancel(ts.retry);
        mpddisconnect(true);
        return true;
    case MPDCMD_REFRESH:
        if (!connection.conn) return true;
        /* The outputs before the state is stored, so that whoever sees
           the refresh done sees them too; and again should news of them
           have come ahead of the refresh's own answer. */
        if (!mpdrefreshoutputs()) return false;
        unsigned before = connection.queueversion;
        if (!mpdrefresh(announcesong)) return false;
        notenews(before);
        if (!mpdrefreshoutputs()) return false;
        mpdfollowupdate();
        return true;
    }
    /* A search or a view of the cached queue must see every edit typed
       before it, whose refresh is queued behind it. */
    if (readscachedqueue(cmd.code) && connection.conn && !mpdqueueuptodate(announcesong)) return false;
    if (mpdqueueeditcode(cmd.code)) return !connection.conn || mpdqueueedit(cmd.code, cmd.arg);
    if (mpdqueueplaycode(cmd.code)) return !connection.conn || mpdqueueplay(cmd.code, cmd.arg, announcesong);
    if (mpdservercode(cmd.code)) return !connection.conn || mpdservercommand(cmd.code, cmd.arg);
    if (mpdplaylisteditcode(cmd.code)) return !connection.conn || mpdplaylistedit(cmd.code, cmd.arg);
    if (cmd.code < MPDCMD_PLAY || cmd.code > MPDCMD_SINGLE) return true;
    /* Every disconnect discards the player commands, so none should find the
       connection gone; if one ever does, there is nothing to act on. */
    if (!connection.conn) return true;
    const dispatchentry &entry = playeractions[cmd.code - MPDCMD_PLAY];
    bool changes = true;
    bool ok = cmd.code == MPDCMD_PAUSE ? mpdpauseto(cmd.arg, changes) : entry.action(cmd.arg);
    if (entry.announce && changes) announcesong = true;
    return ok;
}

/* Requests that the server may refuse on a connection that stays fine: a
   bad position, no mixer, no permission, an unknown or existing playlist
   name. */
static bool mpdcmdrefusable(int code)
{
    return (code >= MPDCMD_PLAY && code <= MPDCMD_SINGLE) || mpdqueueeditcode(code) || mpdqueueplaycode(code) ||
           mpdservercode(code) || mpdplaylisteditcode(code);
}

/* The error path: report; then drop the connection and everything pending,
   unless the server merely refused a request that it may refuse.  True
   when the connection was kept. */
static bool commandfailed(int code, mpdretry &retry)
{
    /* The player's disconnect cut the connection under the request: no
       fault of the server's to tell, the request ends as that disconnect,
       with its line alone. */
    takelock(connlock);
    bool cut = connection.cut;
    droplock(connlock);
    if (cut) {
        mpdforgetrefusal();
        mpdconnectionlost(retry);
        return false;
    }
    mpd_connection *conn = connection.conn;
    mpd_error error = conn ? mpd_connection_get_error(conn) : MPD_ERROR_SUCCESS;
    /* A refusal that the command cleared to ask one more thing is its
       failure, unless the connection has failed since; a failure on the
       asynchronous layer (idle mode, the refresh's status) leaves the
       connection object's error clear, and says why itself. */
    fixedstr raw, text;
    bool held = mpdtakerefusal(raw) && error == MPD_ERROR_SUCCESS && !mpdasyncfailure();
    if (!held) {
        const char *message = error != MPD_ERROR_SUCCESS ? mpd_connection_get_error_message(conn) : 0;
        if (error == MPD_ERROR_SUCCESS) message = mpdasyncfailure();
        fixedstrcopy(raw, message ? message : "unknown");
    }
    /* The server's words are UTF-8, as its tags are. */
    mpdservertext(text, raw);
    bool refused =
        mpdcmdrefusable(code) && (held || (error == MPD_ERROR_SERVER && mpd_connection_clear_error(conn)));
    conmsgsafe(MSG_ERROR, "mpd command error (cmd: %d) (%s)", code, text);
    if (!refused && conn && mpdtimedout(conn)) mpdresetonclose(conn);
    if (!refused) mpdconnectionlost(retry);
    return refused;
}

/* The end of idle mode failed: deinit's cut of the connection, or the
   server went.  The thread's end says nothing, the loss says what a failed
   refresh says. */
static void idlefailed(threadstate &ts)
{
    if (mpdstopping()) return;
    commandfailed(MPDCMD_REFRESH, ts.retry);
    ts.announcesong = false;
}

/* The code of the command the thread takes next, -1 for none.  Only this
   thread takes or discards commands, so it is still the next when taken. */
static int nextcommand()
{
    takelock(cmdlock);
    int code = mpdcommands.empty() ? -1 : mpdcommands[0]->code;
    droplock(cmdlock);
    return code;
}

/* Commands whose every request that may come first reads the idle answer
   ahead of its own (mpdidleanswered): they end idle mode with that
   request, in one write and one round trip.  Those that read the cached
   queue begin with the status that tells whether it is up to date.  Any
   other command ends idle mode first and waits for the answer. */
static bool endsidlewithrequest(int code)
{
    return code == MPDCMD_REFRESH || (code >= MPDCMD_PLAY && code <= MPDCMD_SINGLE) ||
           (code >= MPDCMD_ADD && code <= MPDCMD_SAVE) || readscachedqueue(code);
}

/* The server still in idle mode, how the next command takes it out; a
   connect or disconnect closes the connection as it is, nothing at all
   leaves it. */
static mpdidleoutcome leaveidle(int code)
{
    mpd_connection *conn = connection.conn;
    if (code < 0 || code == MPDCMD_CONNECT || code == MPDCMD_DISCONNECT) return IDLE_WOKEN;
    if (endsidlewithrequest(code)) {
        mpdidleendwith(conn);
        return IDLE_WOKEN;
    }
    mpdidleoutcome outcome = mpdidleend(conn);
    if (outcome == IDLE_NEWS) queuerefresh();
    return outcome;
}

/* Nothing pending: wait, in idle mode while connected, for the server's
   news, a wake-up, a retry falling due, or the end of the idle second,
   which polls the server as before so that elapsed time and per cent
   played stay fresh.  Failing to enter or leave idle mode is a failed
   refresh.

   The wake-ups counted so far are forgotten before the list is looked at
   once more: a command queued before is found by that look, one queued
   after counts a wake-up that ends the wait at once. */
static void idlewait(threadstate &ts)
{
    clearwakeup();
    takelock(cmdlock);
    bool idle = processcommands && mpdcommands.empty();
    droplock(cmdlock);
    if (!idle) return;

    unsigned ms = mpdretrywaitms(ts.retry, PROCESS_WAIT_MS);
    if (ms == 0) {
        if (mpdretryattempt(ts.retry)) {
            ts.announcesong = true;
            queuerefresh();
        }
        return;
    }
    unsigned before = connection.queueversion;
    mpdidleoutcome outcome = mpdidlewait(serverdialect.pollonly ? 0 : connection.conn, ms);
    if (!connection.conn) return;
    if (outcome == IDLE_NEWS || (outcome == IDLE_TIMEOUT && ms == PROCESS_WAIT_MS)) queuerefresh();
    if (outcome == IDLE_WOKEN || outcome == IDLE_TIMEOUT) outcome = leaveidle(nextcommand());
    notenews(before);
    if (outcome == IDLE_FAILED) idlefailed(ts);
}

/* libmpdclient writes to its socket without MSG_NOSIGNAL: a second write
   to a connection the server has reset would raise SIGPIPE, whose default
   action ends the whole game.  Blocked in this thread alone, the write
   fails with EPIPE and takes the ordinary error path; the game's own
   signal handling stays as the game set it.  sigprocmask rather than
   pthread_sigmask: under glibc it acts on the calling thread alone in a
   threaded process too, and pthread_sigmask's symbol would ask for glibc
   2.32, shutting out the older systems the plug-in otherwise loads on. */
static void blocksigpipe()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, 0);
}

int mpdprocess(void *)
{
    blocksigpipe();
    mpdforgetrefusal();
    threadstate ts = {false, {false, 0}};
    bool &announcesong = ts.announcesong;
    for (;;) {
        takelock(cmdlock);
        if (!processcommands) {
            droplock(cmdlock);
            mpdretrycancel(ts.retry);
            mpddisconnect(false);
            return 0;
        }
        mpdcommand *cmd = mpdcmdtake();
        droplock(cmdlock);
        if (!cmd) {
            idlewait(ts);
            continue;
        }

        bool asked = announcesong;
        unsigned before = connection.queueversion;
        bool ok = execute(*cmd, ts);
        /* One that sent nothing (a search of the cached queue, a volume
           already set) still ends idle mode; its answer carries no news the
           refresh behind the command would not read. */
        if (ok && connection.conn && !mpdidlesettle(connection.conn)) ok = false;
        notenews(before);
        if (!ok) {
            /* A failed connect has said why and reset the state; a failure
               during deinit comes from its cut of the connection, nothing
               to tell the player. */
            if (mpdstopping())
                mpddisconnect(false);
            else if (cmd->code != MPDCMD_CONNECT)
                ok = commandfailed(cmd->code, ts.retry); /* a refusal is followed as a success */
            /* A refusal keeps the connection, and the announcement as the
               commands before it left it. */
            announcesong = ok && asked;
        }
        /* The refresh behind a command brings the cached state back to the
           server's, also after a refused one (the volume it stored first). */
        if (ok && cmd->code != MPDCMD_REFRESH && connection.conn) queuerefresh();
        delete cmd;
    }
}

}
