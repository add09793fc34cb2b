/* melodeck: the "queue" sub-commands that choose the music (add, find,
   del, clear, shuffle, playlists, load, save, ls, artists, albums, move,
   rm, more, insert, searchplay, show, playlist, addto, rename), checked on
   the host thread and carried out by the processing thread */
#ifndef MELODECK_QUEUEEDITREQUEST_H
#define MELODECK_QUEUEEDITREQUEST_H

#include "fixedstr.h"

namespace melodeck {

/* What setparam is to do with one of them: queue code with arg, or refuse
   with error when it is not null. */
struct queueedit {
    int code;
    const char *arg;   /* argtext, or "" for those that take none; the
                          record is used where it was filled */
    fixedstr argtext;
    const char *error; /* "error: missing argument", ... */
};

/* Whether value (the "queue" value, not empty) names one of these
   sub-commands; if so, fills edit.  The argument is the text after the
   sub-command without the blanks around it (blanks inside kept); "add"
   and "insert" drop a folder's trailing '/', and refuse a search of a tag
   with no text ("artist:", readtagsearch.h); the positions of "del" and
   "move" are digits alone, "move"'s two handed on with one blank between
   them however many were typed.
   setparam's other sub-commands split the value their own way. */
bool parsequeueedit(const char *value, queueedit &edit);

}

#endif
