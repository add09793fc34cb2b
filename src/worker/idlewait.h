/* melodeck: the processing thread's wait between commands, in MPD's idle
   mode while connected, so that the server's news arrives at once */
#ifndef MELODECK_IDLEWAIT_H
#define MELODECK_IDLEWAIT_H

struct mpd_connection;

namespace melodeck {

enum mpdidleoutcome {
    IDLE_WOKEN,   /* a wake-up: commands to run, or deinit */
    IDLE_NEWS,    /* the server reported a change: a refresh is due */
    IDLE_TIMEOUT, /* nothing for ms */
    IDLE_FAILED,  /* entering or leaving idle mode failed: the connection's error */
};

/* Wait for a wake-up or the end of ms; with conn, also for the server's
   news (player, mixer, options, queue, outputs, rescans and the library
   they change), leaving idle mode again before it returns, so that the
   connection is ready for the next request; the events of the news
   (MPD_IDLE_... bits) into events, 0 for none.  The
   wake-up's count is left as it is: the caller clears it before its last
   look at the list. */
mpdidleoutcome mpdidlewait(mpd_connection *conn, unsigned ms, unsigned &events);

}

#endif
