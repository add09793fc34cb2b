/* melodeck: requests in libmpdclient's mpd_run_ shape that may be the
   first after the idle wait: the answer to the noidle that went out with
   them is read between the send and the receive (processing thread) */
#ifndef MELODECK_REQUEST_H
#define MELODECK_REQUEST_H

struct mpd_connection;
struct mpd_status;

namespace melodeck {

/* The rest of an answer still being received, read pair by pair to its
   end: true when it ended with its OK (or, in a command list, its
   list_OK), false at a refusal or a broken answer, the connection's
   error saying which.  This and never mpd_response_finish, nor an
   mpd_run_ call that ends in it: that one goes on receiving after an
   error it found itself (a list_OK outside a command list) and asserts.
   Only while the answer is still coming: once a recv_ call returned null,
   it is over (mpdanswerended). */
bool mpdfinish(mpd_connection *conn);

/* After a recv_ call returned null, its end: whether the answer ended
   well, or was refused or broken. */
bool mpdanswerended(mpd_connection *conn);

/* A request answered by a bare OK: sent is the result of its mpd_send_
   call, e.g. mpdanswered(conn, mpd_send_next(conn)). */
bool mpdanswered(mpd_connection *conn, bool sent);

/* mpd_run_status. */
mpd_status *mpdrunstatus(mpd_connection *conn);

}

#endif
