#include "params.h"

#include "connectrequest.h"
#include "present/currentplaying.h"
#include "present/formatsong.h"
#include "present/statusline.h"
#include "queueeditrequest.h"
#include "queuerequest.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/values/readseek.h"
#include "shell/values/readvalue.h"
#include "shell/serverextras.h"
#include "shell/state.h"
#include "worker/commandqueue.h"
#include "worker/connectioncut.h"

#include <limits.h>
#include <string.h>

namespace melodeck {

namespace {

// The result of the queueing call becomes the request's own: 0 means the command was not queued,
// and connect and disconnect then undo their state change.
int queuecommand(int code, const char *arg)
{
    mpdcommand *cmd = new mpdcommand;
    cmd->create(code, arg);
    return addmpdcmdandsignal(cmd);
}

// Returns 1 because showing a value counts as a request done.
int show(int value)
{
    conmsg(MSG_ERROR, "%d", value);
    return 1;
}

int showstatus()
{
    fixedstr text;
    mpdstatusline(text);
    conmsg(MSG_ERROR, "%s", text);
    return 1;
}

// Returns 0 so that a caller can print the reason and refuse in one return statement.
int refuse(const char *text)
{
    conmsg(MSG_ERROR, "%s", text);
    return 0;
}

/* How a value is read where one is given: a typo is refused before it can
   act, and says why. */
enum valuekind {
    VALUE_IGNORED, /* the command takes none */
    VALUE_NUMBER,
    VALUE_SWITCH, /* 0/1, on/off, ... */
    VALUE_MODE,   /* a switch, or oneshot */
    VALUE_SEEK,
};

bool readsas(valuekind kind, const char *value)
{
    int n;
    seekvalue seek;
    switch (kind) {
    case VALUE_IGNORED:
        return true;
    case VALUE_NUMBER:
        return readnumber(value, n);
    case VALUE_SWITCH:
        return readswitch(value, n);
    case VALUE_MODE:
        return readmode(value, n);
    case VALUE_SEEK:
        return readseek(value, seek);
    }
    return false;
}

int invalidnumber(const char *typed)
{
    conmsg(MSG_ERROR, "error: invalid number: %s", typed);
    return 0;
}

/* A format that shows a tag the other did not (or no longer) has it listed
   from the next refresh on: one is queued now, so that the cached queue
   and the current song carry it a moment later.  Should the list be full,
   a refresh comes anyway before long. */
int setformat(fixedstr &format, const char *text)
{
    unsigned before = mpdformatextras(connection.cpfmt) | mpdformatextras(connection.qfmt);
    fixedstrcopy(format, text);
    unsigned after = mpdformatextras(connection.cpfmt) | mpdformatextras(connection.qfmt);
    if (after != before && connection.connstate == MPDCONN_CONNECTED) queuecommand(MPDCMD_REFRESH, "");
    return 1;
}

int setverbose(const char *value)
{
    fixedstr typed;
    trimblanks(typed, value);
    if (!typed[0]) return show(connection.verbose);
    int n;
    if (!readswitch(typed, n)) return invalidnumber(value);
    /* The absolute value of the most negative int does not exist; it
       stands for the largest instead. */
    connection.verbose = n == INT_MIN ? INT_MAX : n < 0 ? -n : n;
    return 1;
}

int setreconnect(const char *value)
{
    fixedstr typed;
    trimblanks(typed, value);
    if (!typed[0]) return show(connection.reconnect);
    int n;
    if (!readnumber(typed, n)) return invalidnumber(value);
    connection.reconnect = n < 0 ? 0 : n > MPD_RECONNECT_MAX ? MPD_RECONNECT_MAX : n;
    /* A retry waiting on the old period looks at the new one now. */
    signalprocessthread();
    return 1;
}

int connect(const char *value)
{
    if (connection.connstate == MPDCONN_CONNECTED || connection.connstate == MPDCONN_CONNECTING) {
        conmsg(MSG_ERROR, "error: already %s ...",
               connection.connstate == MPDCONN_CONNECTED ? "connected" : "connecting");
        return 0;
    }
    /* A connect refused, by its value or the full queue, changes nothing. */
    int oldstate = connection.connstate;
    fixedstr oldhost, oldpassword;
    memcpy(oldhost, connection.host, FIXEDSTR_SIZE);
    memcpy(oldpassword, connection.password, FIXEDSTR_SIZE);
    int oldport = connection.port;

    connection.connstate = MPDCONN_CONNECTING;
    fixedstr badport;
    connectvalue parsed = parseconnectrequest(value, badport);
    if (parsed == CONNECTVALUE_HOSTTOOLONG)
        refuse("error: host too long");
    else if (parsed == CONNECTVALUE_BADPORT)
        invalidnumber(badport);
    else if (queuecommand(MPDCMD_CONNECT, ""))
        return 1;

    connection.connstate = oldstate;
    memcpy(connection.host, oldhost, FIXEDSTR_SIZE);
    memcpy(connection.password, oldpassword, FIXEDSTR_SIZE);
    connection.port = oldport;
    return 0;
}

int disconnect()
{
    int oldstate = connection.connstate;
    connection.connstate = MPDCONN_DISCONNECTING;
    if (!queuecommand(MPDCMD_DISCONNECT, "")) {
        connection.connstate = oldstate;
        return 0;
    }
    /* The player's word wins over whatever the server still sends: the
       request in flight, and any queued before the disconnect, end at
       once as the disconnect.  Cut once it is queued, in the same locked
       step, so that the thread finds it pending when the request fails. */
    mpdcutconnection();
    return 1;
}

int queue(const char *value)
{
    if (!value[0]) return refuse("error: invalid subcommand");
    queueedit edit;
    if (parsequeueedit(value, edit)) {
        /* A count that is no number is refused as every other number is,
           naming what was typed. */
        if (edit.error && edit.code == MPDCMD_SHOW) return invalidnumber(edit.arg);
        /* What plays now, as the last refresh saw it; the processing
           thread looks again when it adds it. */
        if (!edit.error && edit.code == MPDCMD_ADDTO && connection.playstate != MPDPLAY_PLAY &&
            connection.playstate != MPDPLAY_PAUSE)
            return refuse("error: not playing");
        return edit.error ? refuse(edit.error) : queuecommand(edit.code, edit.arg);
    }
    queuerequest req;
    parsequeuerequest(req, value);
    fixedstr answer;
    bool readsqueue = queuerequestreadsqueue(req);
    if (readsqueue) takelock(queuelock);
    answerqueuerequest(req, answer);
    conmsg(MSG_ERROR, "%s", answer);
    if (readsqueue) droplock(queuelock);
    return req.sub != QUEUE_INVALID;
}

/* The command with the value, without the blanks around it, as its
   argument; a value that does not read as kind wants is refused instead. */
int queuevalue(int code, valuekind kind, const char *value)
{
    if (kind == VALUE_IGNORED) return queuecommand(code, "");
    fixedstr arg;
    trimblanks(arg, value);
    if (arg[0] && !readsas(kind, arg)) return invalidnumber(value);
    return queuecommand(code, arg);
}

/* "output ID [0/1]": refused here when it does not read, so that nothing
   is queued for a typo; the server refuses an id it does not have. */
int switchoutput(const char *value)
{
    unsigned id;
    int to;
    switch (mpdreadoutputarg(value, id, to)) {
    case OUTPUTARG_OK:
        return queuecommand(MPDCMD_OUTPUT, value);
    case OUTPUTARG_BADID:
        return refuse(value[0] ? "error: invalid output" : "error: missing argument");
    default:
        return invalidnumber(value);
    }
}

/* "update [PATH]": the path without the blanks around it; blanks alone
   are the whole library. */
int updatelibrary(const char *value)
{
    fixedstr path;
    trimblanks(path, value);
    return queuecommand(MPDCMD_UPDATE, path);
}

/* A setting to show when the value is empty, a command to queue otherwise. */
int showorqueue(int shown, int code, valuekind kind, const char *value)
{
    fixedstr arg;
    trimblanks(arg, value);
    return arg[0] ? queuevalue(code, kind, value) : show(shown);
}

struct simplecommand {
    const char *name;
    int code;
    valuekind value;
};

/* Names that only queue their command, in the order they are matched. */
const simplecommand simplecommands[] = {
    {"play", MPDCMD_PLAY, VALUE_NUMBER},  {"pause", MPDCMD_PAUSE, VALUE_SWITCH},
    {"stop", MPDCMD_STOP, VALUE_IGNORED}, {"seek", MPDCMD_SEEK, VALUE_SEEK},
    {"prev", MPDCMD_PREV, VALUE_IGNORED}, {"next", MPDCMD_NEXT, VALUE_IGNORED},
    {"volp", MPDCMD_VOLP, VALUE_IGNORED}, {"volm", MPDCMD_VOLM, VALUE_IGNORED},
};

int connectedrequest(const char *name, const char *value)
{
    if (strcmp(name, "disconnect") == 0) return disconnect();
    for (const simplecommand &c : simplecommands)
        if (strcmp(name, c.name) == 0) return queuevalue(c.code, c.value, value);
    if (strcmp(name, "vol") == 0) return showorqueue(connection.volume, MPDCMD_VOL, VALUE_NUMBER, value);
    if (strcmp(name, "mute") == 0) return queuecommand(MPDCMD_MUTE, "");
    if (strcmp(name, "queue") == 0) return queue(value);
    if (strcmp(name, "xfade") == 0) return showorqueue((int)connection.crossfade, MPDCMD_XFADE, VALUE_NUMBER, value);
    if (strcmp(name, "consume") == 0) return showorqueue(connection.consume, MPDCMD_CONSUME, VALUE_MODE, value);
    if (strcmp(name, "random") == 0) return showorqueue(connection.random, MPDCMD_RANDOM, VALUE_SWITCH, value);
    if (strcmp(name, "repeat") == 0) return showorqueue(connection.repeat, MPDCMD_REPEAT, VALUE_SWITCH, value);
    if (strcmp(name, "single") == 0) return showorqueue(connection.single, MPDCMD_SINGLE, VALUE_MODE, value);
    if (strcmp(name, "cp") == 0) return mpdshowcurrentplaying(value);
    if (strcmp(name, "status") == 0) return showstatus();
    /* The server's audio outputs and its library rescan. */
    if (strcmp(name, "outputs") == 0) return queuecommand(MPDCMD_OUTPUTS, "");
    if (strcmp(name, "output") == 0) return switchoutput(value);
    if (strcmp(name, "update") == 0) return updatelibrary(value);
    conmsg(MSG_ERROR, "error: unknown parameter %s", name);
    return 0;
}

int request(const char *name, const char *value)
{
    if (!name[0]) return refuse("error: missing parameter");
    if (strcmp(name, "cpfmt") == 0) return setformat(connection.cpfmt, value[0] ? value : MPD_DEFAULTCPFMT);
    if (strcmp(name, "qfmt") == 0) return setformat(connection.qfmt, value[0] ? value : MPD_DEFAULTQUEUEFMT);
    if (strcmp(name, "verbose") == 0) return setverbose(value);
    if (strcmp(name, "reconnect") == 0) return setreconnect(value);
    if (strcmp(name, "connect") == 0) return connect(value);
    /* The retries are the plug-in's own: "disconnect" ends them, between
       attempts as during one.  A connect the player asked for is ended the
       same way while it is still being made: the last word is the
       player's. */
    if (strcmp(name, "disconnect") == 0 &&
        ((connection.retrying && connection.connstate == MPDCONN_DISCONNECTED) ||
         connection.connstate == MPDCONN_CONNECTING))
        return disconnect();
    if (connection.connstate != MPDCONN_CONNECTED) return refuse("error: not connected");
    return connectedrequest(name, value);
}

}

int setparam(const char *name, const char *value)
{
    takelock(connlock);
    // Every return inside request leads back here, so connlock is dropped on refusals too. A null
    // name becomes "" and is refused as missing.
    int result = request(name ? name : "", value ? value : "");
    droplock(connlock);
    return result;
}

}
