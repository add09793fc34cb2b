/* melodeck: bringing the cached player state and queue up to date
   (processing thread) */
#ifndef MELODECK_REFRESH_H
#define MELODECK_REFRESH_H

namespace melodeck {

/* Status and current song into connection, the song announced when it
   changed (or announcesong asked for it) and verbose is set, the queue
   reloaded when its version changed.  Clears announcesong on success. */
bool mpdrefresh(bool &announcesong);

}

#endif
