/* melodeck: a seek within the song that plays, on every server
   (processing thread) */
#ifndef MELODECK_SEEKCURRENT_H
#define MELODECK_SEEKCURRENT_H

struct mpd_connection;
struct mpd_status;

namespace melodeck {

/* To target seconds of the current song of status, just read: seekcur,
   or on a server without it (protocol before 0.17, or one that refuses
   it as unknown) a seek on the song's position, to the whole second. */
bool mpdseekcurrent(mpd_connection *conn, const mpd_status *status, double target);

}

#endif
