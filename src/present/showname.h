/* melodeck: the server's names as the numbered lists show them */
#ifndef MELODECK_SHOWNAME_H
#define MELODECK_SHOWNAME_H

#include "fixedstr.h"

namespace melodeck {

/* What a name shows as when nothing of it does. */
extern const char MPDSHOW_NOLATIN[];

/* A name of the server's (an artist, an album, a playlist), UTF-8, in the
   game's character set, without the blanks around it; one of which
   nothing shows (a Japanese artist, say) reads MPDSHOW_NOLATIN, so that
   its line can still be told apart and picked by number. */
void mpdshowname(fixedstr &shown, const char *name);

/* A path of the library the same way, each folder and the file on its
   own: "Unsorted/(no Latin name)/" for a folder of Greek letters in
   "Unsorted", a file's extension kept behind its name. */
void mpdshowpath(fixedstr &shown, const char *path);

}

#endif
