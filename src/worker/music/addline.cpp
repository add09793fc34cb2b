/*
 * Turns a line of a kept list, or text the player gave, into the add request that suits it. Each
 * kind of line is sent between the two statuses of addcount.h, so what it added is counted the
 * same way whichever request did it.
 */
#include "queueedit.h"

#include "addcount.h"
#include "keptlist.h"
#include "worker/request.h"

#include <limits.h>
#include <mpd/client.h>

namespace melodeck {

/* Every song of the library whose tag is value exactly (and, with
   artisttag, whose artisttag is artist), in one request. */
static bool findadd(mpd_connection *conn, mpd_tag_type tag, const char *value, mpd_tag_type artisttag,
                    const char *artist, bool aftercurrent)
{
    if (!mpdaddbegin(conn) || !mpd_search_add_db_songs(conn, true)) return false;
    // The constraints narrow one search, so a song must meet both tag and artist; position 0
    // relative to the current song is the place right behind it.
    if (!mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, tag, value) ||
        (artist && !mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, artisttag, artist)) ||
        (aftercurrent && !mpd_search_add_position(conn, 0, MPD_POSITION_AFTER_CURRENT))) {
        mpd_search_cancel(conn);
        return false;
    }
    return mpdaddanswered(conn, mpd_search_commit(conn));
}

bool mpdaddline(mpd_connection *conn, const mpdlistline &line, bool aftercurrent)
{
    switch (line.kind) {
    case MPDLINE_ARTIST:
        // The null artist leaves the second constraint out, so the artisttag beside it goes
        // unused.
        return findadd(conn, MPD_TAG_ARTIST, line.name, MPD_TAG_ARTIST, 0, aftercurrent);
    case MPDLINE_ALBUM:
        // An album line without an artist matches the album's name alone, whoever made it.
        return findadd(conn, MPD_TAG_ALBUM, line.name, line.albumartist ? MPD_TAG_ALBUM_ARTIST : MPD_TAG_ARTIST,
                       line.artist[0] ? line.artist : 0, aftercurrent);
    case MPDLINE_PLAYLIST:
        // The range 0 to UINT_MAX is the whole playlist, spelled out because the call that takes a
        // position wants a range too. Should the list fail to open, nothing is sent and
        // mpdaddanswered returns false without reading.
        return mpdaddanswered(conn, mpdaddbegin(conn) &&
                                        (aftercurrent ? mpd_send_load_range_to(conn, line.name, 0, UINT_MAX, 0,
                                                                               MPD_POSITION_AFTER_CURRENT)
                                                      : mpd_send_load(conn, line.name)));
    default: /* a folder or a song, by its path */
        return mpdaddanswered(conn, mpdaddbegin(conn) &&
                                        (aftercurrent ? mpd_send_add_whence(conn, line.name, 0,
                                                                            MPD_POSITION_AFTER_CURRENT)
                                                      : mpd_send_add(conn, line.name)));
    }
}

bool mpdaddchosen(mpd_connection *conn, const char *arg, const mpdlistline *line, bool aftercurrent)
{
    return line ? mpdaddline(conn, *line, aftercurrent) : mpdaddtext(conn, arg, aftercurrent);
}

}
