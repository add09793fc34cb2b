#include "servercommands.h"

#include "worker/music/queueedit.h"
#include "shell/console.h"
#include "shell/locks.h"
#include "shell/serverextras.h"
#include "shell/state.h"

#include <mpd/client.h>

namespace melodeck {

bool mpdupdatelibrary(const char *arg)
{
    mpdutf8arg path(arg);
    unsigned job = mpd_run_update(connection.conn, arg[0] ? path.text : 0);
    if (job == 0) return false;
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
