/*
 * Shuts the socket down without closing it and sets the mark within one hold of connlock.
 */
#include "connectioncut.h"

#include "shell/locks.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <sys/socket.h>

namespace melodeck {

void mpdcutconnection()
{
    takelock(connlock);
    if (connection.conn) {
        shutdown(mpd_connection_get_fd(connection.conn), SHUT_RDWR);
        connection.cut = true;
    }
    droplock(connlock);
}

}
