/*
 * Answers the host's queries for a parameter's current value as text passed to setresult. A query
 * runs under connlock from the name lookup to the handover, so it sees one consistent connection
 * record. Names that make sense without a server are tried first, then the connection is required,
 * then the name goes to the queue request code or to the table of player values. Each query ends
 * in exactly one setresult call, and nothing here changes the connection record.
 */
#include "params.h"

#include "present/currentplaying.h"
#include "present/statusline.h"
#include "queuerequest.h"
#include "shell/locks.h"
#include "shell/serverextras.h"
#include "shell/state.h"
#include "shell/stringformatter.h"

#include <string.h>

namespace melodeck {

namespace {

void answernumber(fixedstr &answer, int value)
{
    stringformatter{answer}("%d", value);
}

/* "?output ID": from the cache the refreshes keep, never waiting. */
void answeroutput(fixedstr &answer, const char *arg)
{
    // Both are outputs of the parse and are read only once it has returned OUTPUTARG_OK. An
    // argument that leaves to at 0 or above is refused like an unknown id.
    unsigned id;
    int to;
    const mpdoutput *o = 0;
    if (mpdreadoutputarg(arg, id, to) == OUTPUTARG_OK && to < 0) o = mpdfindoutput(id);
    if (o)
        answernumber(answer, o->enabled);
    else
        fixedstrcopy(answer, "error: invalid output");
}

/* Answers that need a connection; false for a name that has none. */
bool answerconnected(const char *name, const char *arg, fixedstr &answer)
{
    // Play, pause and stop compare the same playstate, so at most one of them answers 1, and none
    // does for MPDPLAY_UNKNOWN. Mute is derived from the volume: 0 answers 1, 35 answers 0.
    const mpdconnection &c = connection;
    if (strcmp(name, "play") == 0)
        answernumber(answer, c.playstate == MPDPLAY_PLAY);
    else if (strcmp(name, "pause") == 0)
        answernumber(answer, c.playstate == MPDPLAY_PAUSE);
    else if (strcmp(name, "stop") == 0)
        answernumber(answer, c.playstate == MPDPLAY_STOP);
    else if (strcmp(name, "xfade") == 0)
        answernumber(answer, (int)c.crossfade);
    else if (strcmp(name, "consume") == 0)
        answernumber(answer, c.consume);
    else if (strcmp(name, "random") == 0)
        answernumber(answer, c.random);
    else if (strcmp(name, "repeat") == 0)
        answernumber(answer, c.repeat);
    else if (strcmp(name, "single") == 0)
        answernumber(answer, c.single);
    else if (strcmp(name, "cp") == 0)
        mpdgetcurrentplaying(answer, FIXEDSTR_SIZE, arg);
    else if (strcmp(name, "status") == 0)
        mpdstatusline(answer);
    else if (strcmp(name, "vol") == 0)
        answernumber(answer, c.volume);
    else if (strcmp(name, "mute") == 0)
        answernumber(answer, c.volume == 0);
    else if (strcmp(name, "outputs") == 0)
        answernumber(answer, serverextras.outputs.length());
    else if (strcmp(name, "output") == 0)
        answeroutput(answer, arg);
    else if (strcmp(name, "update") == 0)
        answernumber(answer, serverextras.updating);
    else
        return false;
    return true;
}

void answerqueue(const char *arg)
{
    queuerequest req;
    parsequeuerequest(req, arg);
    fixedstr answer;
    bool readsqueue = queuerequestreadsqueue(req);
    // The caller already holds connlock, so the order is connlock, then queuelock; taking them the
    // other way round elsewhere could deadlock. Busy and curpos need only connlock.
    if (readsqueue) takelock(queuelock);
    answerqueuerequest(req, answer);
    plughost->setresult(answer);
    if (readsqueue) droplock(queuelock);
}

void query(const char *name, const char *arg)
{
    fixedstr answer;
    answer[0] = '\0';
    // The names down to reconnect are answered in any state. When not connected, every other name,
    // even an unknown one, gets the error; when connected, an unknown name gets an empty text.
    if (strcmp(name, "connect") == 0)
        answernumber(answer, connection.connstate == MPDCONN_CONNECTED);
    else if (strcmp(name, "disconnect") == 0)
        /* A disconnect asked for counts from the moment it is taken, though
           the thread may still be busy with what came before it. */
        answernumber(answer, connection.connstate == MPDCONN_DISCONNECTED ||
                                 connection.connstate == MPDCONN_DISCONNECTING);
    else if (strcmp(name, "cpfmt") == 0)
        fixedstrcopy(answer, connection.cpfmt);
    else if (strcmp(name, "qfmt") == 0)
        fixedstrcopy(answer, connection.qfmt);
    else if (strcmp(name, "verbose") == 0)
        answernumber(answer, connection.verbose != 0);
    else if (strcmp(name, "reconnect") == 0)
        answernumber(answer, connection.reconnect);
    else if (connection.connstate != MPDCONN_CONNECTED) {
        /* The one console line without the plug-in's name in front. */
        plughost->conprint(MSG_ERROR, "error: not connected");
        fixedstrcopy(answer, "error: not connected");
    } else if (strcmp(name, "queue") == 0) {
        answerqueue(arg);
        // The result has already been handed over; going on would replace it with the empty
        // answer.
        return;
    } else if (!answerconnected(name, arg, answer)) {
        answer[0] = '\0';
    }
    plughost->setresult(answer);
}

}

void getparam(const char *name, const char *arg)
{
    takelock(connlock);
    // Null texts become empty ones here, since the strcmp calls below need real strings.
    query(name ? name : "", arg ? arg : "");
    droplock(connlock);
}

}
