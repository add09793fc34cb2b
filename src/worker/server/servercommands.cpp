#include "servercommands.h"

#include "shell/serverextras.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdservercommand(int code, const char *arg)
{
    switch (code) {
    case MPDCMD_OUTPUTS:
        return mpdlistoutputs(arg);
    case MPDCMD_OUTPUT:
        return mpdswitchoutput(arg);
    default:
        return mpdupdatelibrary(arg);
    }
}

bool mpdrefreshoutputs()
{
    mpd_connection *conn = connection.conn;
    if (!serverextras.outputsstale || mpdreadoutputs(conn)) return true;
    /* A server that refuses the list (a password without "read", a server
       without outputs) keeps the connection: the cache stays empty until
       news of the outputs comes. */
    if (mpd_connection_get_error(conn) == MPD_ERROR_SERVER && mpd_connection_clear_error(conn)) {
        serverextras.outputsstale = false;
        return true;
    }
    return false;
}

}
