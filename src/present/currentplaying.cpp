#include "currentplaying.h"

#include "copytext.h"
#include "formatsong.h"
#include "shell/console.h"
#include "shell/state.h"

namespace melodeck {

char *mpdgetcurrentplaying(char *buf, int size, const char *format)
{
    if (connection.connstate != MPDCONN_CONNECTED) return copytext(buf, size, "error: not connected");
    bool playing = connection.playstate == MPDPLAY_PLAY || connection.playstate == MPDPLAY_PAUSE;
    /* The status and the current song come from two commands: the server
       may have had no song left by the second.  Nothing to show then. */
    if (!playing || !connection.cursong) return copytext(buf, size, "stopped");
    if (!format || !format[0]) format = connection.cpfmt;
    return mpdformatsong(connection.cursong, buf, size, format);
}

int mpdshowcurrentplaying(const char *format)
{
    if (!format || !format[0]) format = connection.cpfmt;
    fixedstr text;
    mpdgetcurrentplaying(text, FIXEDSTR_SIZE, format);
    conmsgsafe(MSG_INFO, "%s", text);
    return 1;
}

}
