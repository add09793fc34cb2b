#include "servercommands.h"

#include "shell/console.h"
#include "present/servertext.h"
#include "shell/locks.h"
#include "shell/serverextras.h"
#include "shell/state.h"
#include "worker/asyncio.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

/* A server has a handful of outputs: a list longer than this is no
   answer a server gives, and is not read to its end. */
static const int MPDOUTPUTS_MAX = 256;

bool mpdreadoutputs(mpd_connection *conn)
{
    if (!mpd_send_outputs(conn)) return false;
    vector<mpdoutput> read;
    while (mpd_output *o = mpd_recv_output(conn)) {
        if (read.length() >= MPDOUTPUTS_MAX) {
            mpd_output_free(o);
            return mpdasyncfail("too many outputs");
        }
        mpdoutput out;
        out.id = mpd_output_get_id(o);
        out.enabled = mpd_output_get_enabled(o);
        /* an output without a name is shown by its id alone */
        mpdservertext(out.name, mpd_output_get_name(o));
        read.add(out);
        mpd_output_free(o);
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

bool mpdswitchoutput(const char *arg)
{
    mpd_connection *conn = connection.conn;
    unsigned id;
    int to;
    /* The game thread let through only what reads. */
    if (mpdreadoutputarg(arg, id, to) != OUTPUTARG_OK) return true;
    bool ok = mpdanswered(conn, to < 0 ? mpd_send_toggle_output(conn, id)
                                : to   ? mpd_send_enable_output(conn, id)
                                       : mpd_send_disable_output(conn, id));
    if (!ok || !mpdreadoutputs(conn)) return false;
    if (const mpdoutput *o = mpdfindoutput(id)) showoutput(*o);
    return true;
}

}
