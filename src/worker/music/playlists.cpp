#include "queueedit.h"

#include "keptlist.h"
#include "present/formatsong.h"
#include "shell/console.h"
#include "shell/state.h"
#include "shell/stringformatter.h"
#include "shell/values/readvalue.h"
#include "worker/idlewait.h"
#include "worker/queue/entrydraft.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <stdio.h>
#include <string.h>

namespace melodeck {

bool mpdplaylists(const char *)
{
    mpd_connection *conn = connection.conn;
    if (!mpd_send_list_playlists(conn) || !mpdidleanswered(conn)) return false;
    /* The names alone: the dates beside them cost a time conversion
       each, and nothing shows them. */
    mpdlistbegin(MPDLIST_PAGE, true);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, "playlist", pairs)) {
        mpdlistaddname(MPDLINE_PLAYLIST, pair->value);
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) {
        mpdlistdrop();
        return false;
    }
    /* Printed once the answer is complete, so that a broken one prints
       only the error; sorted, since the server's order is its folder's. */
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no saved playlists");
    mpdlistsort();
    mpdlistshow();
    return true;
}

/* The playlist that arg names: "#N", a line of the last numbered list,
   or the name as typed.  False when arg was a number refused. */
static bool playlistname(const char *arg, const mpdutf8arg &typed, const char *&name, const char *&shown)
{
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_PLAYLIST, line);
    name = pick == MPDPICK_FOUND ? line.name : typed.text;
    shown = pick == MPDPICK_FOUND ? line.shown : arg;
    return pick != MPDPICK_REFUSED;
}

bool mpdplaylistload(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg typed(arg);
    const char *name, *shown;
    if (!playlistname(arg, typed, name, shown)) return true;
    unsigned before, after;
    if (!mpdserverqueuelength(conn, before)) return false;
    if (!mpdanswered(conn, mpd_send_load(conn, name))) return mpdaddrefused(conn, before);
    if (!mpdserverqueuelength(conn, after)) return false;
    mpdreportadded(before, after);
    return true;
}

bool mpdplaylistrm(const char *arg)
{
    mpdutf8arg typed(arg);
    const char *name, *shown;
    if (!playlistname(arg, typed, name, shown)) return true;
    if (!mpdanswered(connection.conn, mpd_send_rm(connection.conn, name))) return false;
    conmsgsafe(MSG_INFO, "removed %s", shown);
    return true;
}

/* "NAME replace": true, with NAME into name; else the whole of arg. */
static bool replacing(const char *arg, fixedstr &name)
{
    static const char REPLACE[] = " replace";
    size_t n = strlen(arg), mode = sizeof REPLACE - 1;
    fixedstrcopy(name, arg);
    if (n <= mode || strcmp(arg + n - mode, REPLACE) != 0) return false;
    name[n - mode] = '\0';
    fixedstr trimmed;
    trimblanks(trimmed, name);
    fixedstrcopy(name, trimmed);
    return name[0] != '\0';
}

/* The server refused a name that exists, and the refusal is cleared. */
static bool existsalready(mpd_connection *conn)
{
    return mpd_connection_get_error(conn) == MPD_ERROR_SERVER &&
           mpd_connection_get_server_error(conn) == MPD_SERVER_ERROR_EXIST && mpd_connection_clear_error(conn);
}

/* A server without the save mode: the queue saved under a name of its
   own first, and only then the old playlist removed and the new one
   renamed into its place, so that a save the server refuses (no
   permission, a full disk) leaves the old playlist as it was.  A leftover
   of an earlier attempt under that name is removed and the save made
   again. */
static bool savereplacing(mpd_connection *conn, const char *name)
{
    static const char SUFFIX[] = ".melodeck-new";
    char aside[sizeof(mpdutf8arg::text) + sizeof SUFFIX];
    snprintf(aside, sizeof aside, "%s%s", name, SUFFIX);
    bool saved = mpdanswered(conn, mpd_send_save(conn, aside));
    if (!saved && existsalready(conn))
        saved = mpdanswered(conn, mpd_send_rm(conn, aside)) && mpdanswered(conn, mpd_send_save(conn, aside));
    return saved && (mpdanswered(conn, mpd_send_rm(conn, name)) || mpdunknownpath(conn)) &&
           mpdanswered(conn, mpd_send_rename(conn, aside, name));
}

bool mpdplaylistsave(const char *arg)
{
    mpd_connection *conn = connection.conn;
    fixedstr typedname;
    bool replace = replacing(arg, typedname);
    if (!replace) fixedstrcopy(typedname, arg);
    mpdutf8arg typed(typedname);
    const char *name, *shown;
    if (!playlistname(typedname, typed, name, shown)) return true;
    fixedstr shownname;
    fixedstrcopy(shownname, shown);
    bool saved;
    if (!replace) {
        saved = mpdanswered(conn, mpd_send_save(conn, name));
    } else if (mpd_connection_cmp_server_version(conn, 0, 24, 0) >= 0) {
        /* libmpdclient names no save mode before its 2.21: the server's
           own word */
        saved = mpdanswered(conn, mpd_send_command(conn, "save", name, "replace", NULL));
    } else {
        saved = savereplacing(conn, name);
    }
    if (!saved) return false;
    conmsgsafe(MSG_INFO, "saved %s", shownname);
    return true;
}

/* One song of a playlist's listing as its line, "N: ENTRY". */
static void addplaylistsong(const mpdentrydraft &draft, const char *format, unsigned n)
{
    mpdentry *entry = mpddraftfinish(draft);
    fixedstr text, line;
    mpdformatentry(entry, text, FIXEDSTR_SIZE, format, (int)n);
    stringformatter{line}("%u: %s", n + 1, text);
    mpdlistadd(line);
    mpdentryfree(entry);
}

bool mpdplaylistshow(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg typed(arg);
    const char *name, *shown;
    if (!playlistname(arg, typed, name, shown)) return true;
    fixedstr shownname;
    fixedstrcopy(shownname, shown);
    if (!mpd_send_list_playlist_meta(conn, name) || !mpdidleanswered(conn)) return false;
    fixedstr format;
    mpdcopyqfmt(format);
    /* Not numbered for "#N": the playlists' list stays the one picked
       from, so that a playlist looked into can be loaded by its number. */
    mpdlistbegin(MPDLIST_PAGE);
    /* each song as a queue entry is read, with the tags the formats show */
    mpdentrydraft *draft = new mpdentrydraft;
    unsigned pairs = 0, songs = 0;
    bool open = false;
    while (mpd_pair *pair = mpdrecvlistpair(conn, 0, pairs)) {
        if (strcmp(pair->name, "file") == 0) {
            if (open) addplaylistsong(*draft, format, songs++);
            mpddraftbegin(*draft);
            open = true;
        }
        if (open) mpddraftfeed(*draft, pair);
        mpd_return_pair(conn, pair);
    }
    bool whole = mpdanswerended(conn);
    if (whole && open) addplaylistsong(*draft, format, songs++);
    delete draft;
    if (!whole) {
        mpdlistdrop();
        if (!mpdunknownpath(conn)) return false;
        conmsgsafe(MSG_INFO, "no such playlist %s", shownname);
        return true;
    }
    if (songs == 0) conmsgsafe(MSG_INFO, "no songs in %s", shownname);
    mpdlistshow();
    return true;
}

bool mpdplaylistaddto(const char *arg)
{
    mpd_connection *conn = connection.conn;
    mpdutf8arg typed(arg);
    const char *name, *shown;
    if (!playlistname(arg, typed, name, shown)) return true;
    /* The cached song, brought up to date before (processthread.cpp): the
       one a next typed just before has started. */
    bool playing = connection.playstate == MPDPLAY_PLAY || connection.playstate == MPDPLAY_PAUSE;
    const char *uri = playing && connection.cursong ? mpd_song_get_uri(connection.cursong) : 0;
    if (!uri) {
        conmsgsafe(MSG_ERROR, "error: not playing");
        return true;
    }
    if (!mpdanswered(conn, mpd_send_playlist_add(conn, name, uri))) return false;
    conmsgsafe(MSG_INFO, "added to %s", shown);
    return true;
}

bool mpdplaylistrename(const char *arg)
{
    /* The host thread let through "OLD NEW" alone. */
    const char *gap = strchr(arg, ' ');
    if (!gap) return true;
    fixedstr old, to;
    fixedstrcopy(old, arg);
    old[gap - arg] = '\0';
    trimblanks(to, gap + 1);
    mpdutf8arg typed(old), newname(to);
    const char *name, *shown;
    if (!playlistname(old, typed, name, shown)) return true;
    fixedstr shownold;
    fixedstrcopy(shownold, shown);
    if (!mpdanswered(connection.conn, mpd_send_rename(connection.conn, name, newname.text))) return false;
    conmsgsafe(MSG_INFO, "renamed %s to %s", shownold, to);
    return true;
}

}
