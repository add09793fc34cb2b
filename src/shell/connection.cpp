/*
 * Gives a connection its default settings once and brings its live state back to disconnected. The
 * constructor nulls the three owned pointers before it calls reset, which frees the ones that are
 * set; the destructor ends through the same reset. Reset also empties the shared queue and
 * serverextras, but leaves host, port, password, formats and the reconnect fields as they are.
 */
#include "serverextras.h"
#include "state.h"

#include <mpd/client.h>

namespace melodeck {

const char MPD_DEFAULTHOST[] = "127.0.0.1";
const char MPD_DEFAULTCPFMT[] = "\fs\f3\fs\fb%s\fr\f0%A \f1- \f0%T \f1[%e/%t] %p%% \f9(%v%%)\fr";
const char MPD_DEFAULTQUEUEFMT[] = "\f7%a: \f7%A | %T \f9[%t]\fr";

void mpdqueueclear()
{
    mpdfreeentries(mpdqueue);
}

mpdconnection::mpdconnection()
{
    fixedstrcopy(host, MPD_DEFAULTHOST);
    port = MPD_DEFAULTPORT;
    fixedstrcopy(password, "");
    fixedstrcopy(cpfmt, MPD_DEFAULTCPFMT);
    fixedstrcopy(qfmt, MPD_DEFAULTQUEUEFMT);
    verbose = 0;
    reconnect = 0;
    retrying = false;
    conn = 0;
    cut = false;
    status = 0;
    cursong = 0;
    reset();
}

mpdconnection::~mpdconnection()
{
    reset();
}

void mpdconnection::reset()
{
    if (status) {
        mpd_status_free(status);
        status = 0;
    }
    if (cursong) {
        mpd_song_free(cursong);
        cursong = 0;
    }
    if (conn) {
        mpd_connection_free(conn);
        conn = 0;
    }
    cut = false;
    random = repeat = false;
    consume = single = MPDMODE_OFF;
    mutedvolume = volume = 0;
    // Position 0 is the queue's first song, so -1 stands for none.
    songpos = songid = -1;
    crossfade = kbitrate = queueversion = 0;
    queuebusy = false;
    mpdqueueclear();
    serverextras.reset();
    playstate = MPDPLAY_STOP;
    connstate = MPDCONN_DISCONNECTED;
}

}
