#include "timeoutclose.h"

#include "asyncio.h"

#include <mpd/client.h>
#include <string.h>
#include <sys/socket.h>

namespace melodeck {

bool mpdtimedout(mpd_connection *conn)
{
    /* The layer's failure is the one when the connection's error is
       clear, as for the error line. */
    mpd_error error = mpd_connection_get_error(conn);
    if (error != MPD_ERROR_SUCCESS) return error == MPD_ERROR_TIMEOUT;
    const char *failure = mpdasyncfailure();
    return failure && strcmp(failure, "Timeout") == 0;
}

void mpdresetonclose(mpd_connection *conn)
{
    /* A linger of no time: close sends a reset, and drops what is still
       unsent on this side too. */
    linger reset = {1, 0};
    setsockopt(mpd_connection_get_fd(conn), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

}
