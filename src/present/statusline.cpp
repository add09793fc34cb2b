#include "statusline.h"

#include "shell/state.h"
#include "shell/stringformatter.h"

#include <mpd/client.h>

namespace melodeck {

static const char *statename(int state)
{
    switch (state) {
    case MPDPLAY_PLAY:
        return "playing";
    case MPDPLAY_PAUSE:
        return "paused";
    case MPDPLAY_STOP:
        return "stopped";
    default:
        return "unknown";
    }
}

/* "name", "-name" or "name oneshot", into its own buffer. */
static void putmode(fixedstr &text, const char *name, int mode)
{
    stringformatter{text}("%s%s%s", mode == MPDMODE_OFF ? "-" : "", name, mode == MPDMODE_ONESHOT ? " oneshot" : "");
}

void mpdstatusline(fixedstr &text)
{
    const mpdconnection &c = connection;
    /* The length from the status the position came with, not the cached
       queue, which may still be the one before it. */
    unsigned length = c.status ? mpd_status_get_queue_length(c.status) : 0;
    fixedstr position, volume, repeat, random, single, consume;
    if (c.songpos >= 0)
        stringformatter{position}("%d/%u", c.songpos + 1, length);
    else
        stringformatter{position}("-/%u", length);
    if (c.volume >= 0)
        stringformatter{volume}("%d%%", c.volume);
    else
        stringformatter{volume}("n/a");
    putmode(repeat, "repeat", c.repeat ? MPDMODE_ON : MPDMODE_OFF);
    putmode(random, "random", c.random ? MPDMODE_ON : MPDMODE_OFF);
    putmode(single, "single", c.single);
    putmode(consume, "consume", c.consume);
    stringformatter{text}("%s %s vol %s %s %s %s %s xfade %u", statename(c.playstate), position, volume, repeat,
                          random, single, consume, c.crossfade);
}

}
