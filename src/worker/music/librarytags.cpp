#include "queueedit.h"

#include "artistnames.h"
#include "keptlist.h"
#include "shell/console.h"
#include "shell/state.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <algorithm>
#include <mpd/client.h>
#include <string.h>

namespace melodeck {

/* The distinct values of tag in the library ("list TAG") into a new
   numbered list of kind, sorted and not yet shown.  False when the request
   failed. */
static bool listtag(mpd_connection *conn, mpd_tag_type tag, mpdlinekind kind)
{
    if (!mpd_search_db_tags(conn, tag) || !mpd_search_commit(conn)) return false;
    mpdlistbegin(MPDLIST_PAGE, true);
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, mpd_tag_name(tag), pairs)) {
        /* the songs without the tag are one empty value */
        if (pair->value[0]) mpdlistaddname(kind, pair->value);
        mpd_return_pair(conn, pair);
    }
    if (!mpdanswerended(conn)) {
        mpdlistdrop();
        return false;
    }
    mpdlistsort();
    return true;
}

bool mpdlibraryartists(const char *)
{
    if (!listtag(connection.conn, MPD_TAG_ARTIST, MPDLINE_ARTIST)) return false;
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no artists found");
    mpdlistshow();
    return true;
}

namespace {

/* An album found for the artist, the server's text, with the name of the
   artist's it was found for and the tag that name is of. */
struct foundalbum {
    char *album;  /* owned, and the name behind it */
    const char *artist;
    bool albumartist;
};

/* The albums found, each kept once in the end. */
struct albumsfound {
    vector<foundalbum> albums;
    unsigned bytes = 0;

    ~albumsfound()
    {
        while (!albums.empty()) delete[] albums.pop().album;
    }

    /* Kept within the bounds of the list it goes into. */
    void add(const char *album, const char *artist, bool albumartist)
    {
        size_t n = strlen(album), na = strlen(artist);
        if (albums.length() >= MPDLIST_MAXLINES || n + na > MPDLIST_MAXBYTES - bytes) return;
        char *both = new char[n + na + 2];
        memcpy(both, album, n + 1);
        memcpy(both + n + 1, artist, na + 1);
        foundalbum f = {both, both + n + 1, albumartist};
        albums.add(f);
        bytes += (unsigned)(n + na);
    }

    /* Into a new numbered list, each album once: the one found for the
       album artist where there is one, its whole album (a compilation's
       every song), where the artist's is the songs of it that are the
       artist's. */
    void list()
    {
        std::sort(albums.buf, albums.buf + albums.length(), [](const foundalbum &a, const foundalbum &b) {
            int c = strcmp(a.album, b.album);
            return c ? c < 0 : a.albumartist > b.albumartist;
        });
        mpdlistbegin(MPDLIST_PAGE, true);
        for (int i = 0; i < albums.length(); i++) {
            const foundalbum &f = albums[i];
            if (i && strcmp(f.album, albums[i - 1].album) == 0) continue;
            mpdlistaddname(MPDLINE_ALBUM, f.album, f.artist, f.albumartist);
        }
        mpdlistsort();
    }
};

/* A group's value while it matches, whole: the album found under it is
   added by it. */
struct groupvalue {
    char *text = 0;
    size_t room = 0;
    bool matches = false;

    ~groupvalue() { delete[] text; }

    void take(const mpdartistmatch &match, const char *value)
    {
        matches = match.matches(value);
        if (!matches) return;
        size_t n = strlen(value) + 1;
        if (n > room) {
            delete[] text;
            text = new char[n];
            room = n;
        }
        memcpy(text, value, n);
    }
};

/* The albums of the whole library with their artists and album artists,
   from protocol 0.21 on: one request, which the server answers in one
   walk of its library ("list album group artist group albumartist", each
   album after the values of its groups).  The album artist of a song that
   has none is its artist, as the server groups it. */
bool groupedalbums(mpd_connection *conn, const mpdartistmatch &match, albumsfound &found)
{
    if (!mpd_search_db_tags(conn, MPD_TAG_ALBUM) || !mpd_search_add_group_tag(conn, MPD_TAG_ARTIST) ||
        !mpd_search_add_group_tag(conn, MPD_TAG_ALBUM_ARTIST)) {
        mpd_search_cancel(conn);
        return false;
    }
    if (!mpd_search_commit(conn) || !mpdidleanswered(conn)) return false;
    /* The groups' current values when they match. */
    groupvalue artist, albumartist;
    unsigned pairs = 0;
    while (mpd_pair *pair = mpdrecvlistpair(conn, 0, pairs)) {
        if (strcmp(pair->name, "Artist") == 0) {
            artist.take(match, pair->value);
        } else if (strcmp(pair->name, "AlbumArtist") == 0) {
            albumartist.take(match, pair->value);
        } else if (strcmp(pair->name, "Album") == 0 && pair->value[0]) {
            if (albumartist.matches)
                found.add(pair->value, albumartist.text, true);
            else if (artist.matches)
                found.add(pair->value, artist.text, false);
        }
        mpd_return_pair(conn, pair);
    }
    return mpdanswerended(conn);
}

bool searchalbums(mpd_connection *conn, const mpdartistname &name)
{
    if (!mpd_search_db_tags(conn, MPD_TAG_ALBUM)) return false;
    if (!mpd_search_add_tag_constraint(conn, MPD_OPERATOR_DEFAULT, name.tag, name.name)) {
        mpd_search_cancel(conn);
        return false;
    }
    return mpd_search_commit(conn);
}

/* The same on an older server: the names of the artist first (the one
   picked as it is), then each one's albums, in one command list. */
bool albumsbyname(mpd_connection *conn, const mpdartistmatch &match, albumsfound &found)
{
    static const mpd_tag_type tags[] = {MPD_TAG_ARTIST, MPD_TAG_ALBUM_ARTIST};
    vector<mpdartistname> names;
    bool ok = true;
    if (match.exact) {
        for (mpd_tag_type tag : tags) {
            size_t n = strlen(match.exact);
            mpdartistname name = {tag, new char[n + 1]};
            memcpy(name.name, match.exact, n + 1);
            names.add(name);
        }
    } else {
        ok = mpdfindartistnames(conn, match, tags, 2, names);
    }
    if (ok && !names.empty()) {
        ok = mpd_command_list_begin(conn, true);
        for (int i = 0; ok && i < names.length(); i++) ok = searchalbums(conn, names[i]);
        ok = ok && mpd_command_list_end(conn) && mpdidleanswered(conn);
        unsigned pairs = 0;
        for (int i = 0; ok && i < names.length(); i++) {
            while (mpd_pair *pair = mpdrecvlistpair(conn, "Album", pairs)) {
                if (pair->value[0]) found.add(pair->value, names[i].name, names[i].tag == MPD_TAG_ALBUM_ARTIST);
                mpd_return_pair(conn, pair);
            }
            ok = mpd_response_next(conn);
        }
        ok = ok && mpdfinish(conn);
    }
    mpdfreeartistnames(names);
    return ok;
}

}

bool mpdlibraryalbums(const char *arg)
{
    mpd_connection *conn = connection.conn;
    if (!arg[0]) {
        if (!listtag(conn, MPD_TAG_ALBUM, MPDLINE_ALBUM)) return false;
        if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no albums found");
        mpdlistshow();
        return true;
    }
    mpdlistline line;
    mpdpick pick = mpdlistpick(arg, MPDLINES_ARTIST, line);
    if (pick == MPDPICK_REFUSED) return true;
    /* The messages name the artist as typed, or as its line showed it,
       the list it was picked from being replaced. */
    fixedstr shown;
    fixedstrcopy(shown, pick == MPDPICK_FOUND ? line.shown : arg);
    /* The albums where the artist is the artist or the album artist: an
       artist picked by number as the server wrote it, one typed in every
       spelling of the library's that it matches folded. */
    mpdartistmatch match(pick == MPDPICK_FOUND ? line.name : 0, arg, false);
    albumsfound found;
    bool grouped = mpd_connection_cmp_server_version(conn, 0, 21, 0) >= 0;
    if (!(grouped ? groupedalbums(conn, match, found) : albumsbyname(conn, match, found))) return false;
    found.list();
    if (mpdlistlength() == 0) conmsgsafe(MSG_INFO, "no albums found for %s", shown);
    mpdlistshow();
    return true;
}

}
