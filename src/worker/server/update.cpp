#include "servercommands.h"

#include "worker/music/queueedit.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/serverextras.h"
#include "shell/state.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <stdlib.h>
#include <string.h>

namespace melodeck {

bool mpdupdatelibrary(const char *arg)
{
    mpdutf8arg path(arg);
    mpd_connection *conn = connection.conn;
    if (!mpd_send_update(conn, arg[0] ? path.text : 0) || !mpdidleanswered(conn)) return false;
    /* Read whole here: mpd_recv_update_id stops at its pair, and a job of
       0, or none, is a good answer too: the server took the request and
       started nothing (Mopidy's library is scanned by Mopidy itself). */
    unsigned job = 0;
    while (mpd_pair *pair = mpd_recv_pair(conn)) {
        if (strcmp(pair->name, "updating_db") == 0) job = (unsigned)strtoul(pair->value, 0, 10);
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) return false;
    if (job == 0) {
        conmsgsafe(MSG_INFO, "the server started no library rescan");
        return true;
    }
    serverextras.updatejob = job;
    /* So that a query right after sees it run, before the refresh. */
    takelock(connlock);
    serverextras.updating = true;
    droplock(connlock);
    conmsgsafe(MSG_INFO, "updating the library");
    return true;
}

void mpdfollowupdate()
{
    unsigned running = mpd_status_get_update_id(connection.status);
    takelock(connlock);
    serverextras.updating = running != 0;
    droplock(connlock);
    /* Job ids grow (until they wrap, far away): a later one running means
       the player's is done too. */
    unsigned job = serverextras.updatejob;
    if (job != 0 && (running == 0 || running > job)) {
        serverextras.updatejob = 0;
        conmsgsafe(MSG_INFO, "library updated");
    }
}

}
