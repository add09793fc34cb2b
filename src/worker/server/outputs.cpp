#include "servercommands.h"

#include "shell/console.h"
#include "present/servertext.h"
#include "shell/locks.h"
#include "shell/serverextras.h"
#include "shell/state.h"
#include "worker/asyncio.h"
#include "worker/dialect.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <stdlib.h>
#include <string.h>

namespace melodeck {

/* A server has a handful of outputs: a list longer than this is no
   answer a server gives, and is not read to its end. */
static const int MPDOUTPUTS_MAX = 256;

bool mpdreadoutputs(mpd_connection *conn)
{
    if (!mpd_send_outputs(conn) || !mpdidleanswered(conn)) return false;
    /* Read pair by pair, as mpd_recv_output reads them, but for the
       attributes, which that one keeps without a bound and nothing here
       shows. */
    vector<mpdoutput> read;
    while (mpd_pair *pair = mpd_recv_pair(conn)) {
        bool many = false;
        if (strcmp(pair->name, "outputid") == 0) {
            many = read.length() >= MPDOUTPUTS_MAX;
            mpdoutput out;
            out.id = (unsigned)strtoul(pair->value, 0, 10);
            out.enabled = false;
            /* an output without a name is shown by its id alone */
            out.name[0] = '\0';
            if (!many) read.add(out);
        } else if (!read.empty() && strcmp(pair->name, "outputname") == 0) {
            mpdservertext(read[read.length() - 1].name, pair->value);
        } else if (!read.empty() && strcmp(pair->name, "outputenabled") == 0) {
            read[read.length() - 1].enabled = atoi(pair->value) != 0;
        }
        mpd_return_pair(conn, pair);
        if (many) return mpdasyncfail("too many outputs");
    }
    if (!mpdanswerended(conn)) return false;
    takelock(connlock);
    serverextras.outputs.swap(read);
    droplock(connlock);
    serverextras.outputsstale = false;
    return true;
}

static void showoutput(const mpdoutput &o)
{
    conmsgsafe(MSG_INFO, "%u: %s (%s)", o.id, o.name, o.enabled ? "on" : "off");
}

bool mpdlistoutputs(const char *)
{
    if (!mpdreadoutputs(connection.conn)) return false;
    /* The processing thread is the cache's only writer: read unlocked. */
    if (serverextras.outputs.empty()) conmsgsafe(MSG_INFO, "no outputs");
    for (int i = 0; i < serverextras.outputs.length(); i++) showoutput(serverextras.outputs[i]);
    return true;
}

static bool switchto(mpd_connection *conn, unsigned id, bool on)
{
    return mpdanswered(conn, on ? mpd_send_enable_output(conn, id) : mpd_send_disable_output(conn, id));
}

/* Over to the other state: toggleoutput, or on a server without it
   (protocol before 0.18, or one that refuses it as unknown) the switch
   away from the state last read; an output not read is switched on, for
   the server to refuse should it have none of that id. */
static bool toggle(mpd_connection *conn, unsigned id)
{
    if (!serverdialect.notoggleoutput) {
        if (mpdanswered(conn, mpd_send_toggle_output(conn, id))) return true;
        if (!mpdrefusedunknown(conn)) return false;
        serverdialect.notoggleoutput = true;
    }
    /* The processing thread is the cache's only writer: read unlocked. */
    const mpdoutput *o = mpdfindoutput(id);
    return switchto(conn, id, !(o && o->enabled));
}

bool mpdswitchoutput(const char *arg)
{
    mpd_connection *conn = connection.conn;
    unsigned id;
    int to;
    /* The game thread let through only what reads. */
    if (mpdreadoutputarg(arg, id, to) != OUTPUTARG_OK) return true;
    bool ok = to < 0 ? toggle(conn, id) : switchto(conn, id, to != 0);
    if (!ok || !mpdreadoutputs(conn)) return false;
    if (const mpdoutput *o = mpdfindoutput(id)) showoutput(*o);
    return true;
}

}
