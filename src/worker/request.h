/* melodeck: requests in libmpdclient's mpd_run_ shape that may be the
   first after the idle wait: the answer to the noidle that went out with
   them is read between the send and the receive (processing thread) */
#ifndef MELODECK_REQUEST_H
#define MELODECK_REQUEST_H

struct mpd_connection;
struct mpd_status;

namespace melodeck {

/* A request answered by a bare OK: sent is the result of its mpd_send_
   call, e.g. mpdanswered(conn, mpd_send_next(conn)). */
bool mpdanswered(mpd_connection *conn, bool sent);

/* mpd_run_status. */
mpd_status *mpdrunstatus(mpd_connection *conn);

}

#endif
