/* melodeck: bringing the cached player state and queue up to date
   (processing thread) */
#ifndef MELODECK_REFRESH_H
#define MELODECK_REFRESH_H

namespace melodeck {

/* Status and current song into connection, the song announced when it
   changed (or announcesong asked for it) and verbose is set, the queue
   reloaded when its version changed.  Clears announcesong on success,
   unless the announcement waits for a later refresh (announcewait.h). */
bool mpdrefresh(bool &announcesong);

/* The server's news was read (an idle answer) while the cached queue was
   at version heardat or later; libraryupdated when it told of a library
   update, after which the next refresh fetches every entry the server
   reports changed since the news before, instead of taking a moved one
   over with the tags it had.  True when that refresh is due. */
bool mpdrefreshnews(bool libraryupdated, unsigned heardat);

}

#endif
