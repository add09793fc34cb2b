/*
 * Prints the stretch of the cached queue around the current song, relying on execute having
 * compared the cache with the server just before.
 */
#include "queueplay.h"
#include "queueedit.h"

#include "present/queuesong.h"
#include "shell/console.h"
#include "shell/values/readint.h"
#include "shell/state.h"

namespace melodeck {

enum { SHOW_AROUND = 3, SHOW_AROUNDMAX = 20 };

bool mpdqueueshow(const char *arg)
{
    int around = arg[0] ? readint(arg) : SHOW_AROUND;
    if (around > SHOW_AROUNDMAX) around = SHOW_AROUNDMAX;
    if (around < 0) around = 0;
    /* The processing thread writes the position and the queue alone, so it
       reads them without a lock. */
    int current = connection.songpos;
    int state = connection.playstate;
    int length = mpdqueue.length();
    // Past this test current is a valid index, so at least one entry is printed; an empty queue
    // ends here.
    if ((state != MPDPLAY_PLAY && state != MPDPLAY_PAUSE) || current < 0 || current >= length) {
        conmsgsafe(MSG_INFO, "stopped");
        return true;
    }
    int first = current > around ? current - around : 0;
    // With 10 entries, current 8 and around 3, first is 5 and last stops at 9.
    int last = length - 1 - current > around ? current + around : length - 1;
    fixedstr format;
    // Copied once, so every line printed has the same format.
    mpdcopyqfmt(format);
    for (int pos = first; pos <= last; pos++) {
        fixedstr entry;
        mpdqueuegetsong(pos, entry, FIXEDSTR_SIZE, format);
        conmsgsafe(MSG_INFO, "%d%c %s", pos, pos == current ? '>' : ':', entry);
    }
    return true;
}

}
