/* melodeck: the last long list printed, kept for "queue more", and the last
   numbered one, kept for "#N" (processing thread only).
 *
 * A list that is cut shows one page and keeps the rest, so that "queue
 * more" shows the next page with no request to the server.  A new list
 * replaces the kept one, and a disconnect forgets it: its lines describe
 * a server the player may no longer be connected to.  What is kept is
 * bounded, so that a library of any size cannot grow the game's memory
 * without end; lines past the bound are only counted.
 *
 * The lists of the library and of the saved playlists are numbered from
 * 1, "N: NAME", and each of their lines keeps what it stands for as the
 * server gave it (its UTF-8 name or path), so that "#N" picks line N even
 * when the game shows it cut or not at all.  A list that is not numbered
 * (a find's entries) is paged but leaves the numbered one to be picked
 * from. */
#ifndef MELODECK_KEPTLIST_H
#define MELODECK_KEPTLIST_H

namespace melodeck {

enum {
    MPDLIST_MAXLINES = 100000,
    MPDLIST_MAXBYTES = 4 << 20,
    MPDLIST_FINDPAGE = 10,
    MPDLIST_PAGE = 20,
};

/* What a line stands for. */
enum mpdlinekind {
    MPDLINE_TEXT,     /* nothing: a line only to be read */
    MPDLINE_FOLDER,   /* a folder of the library, by its path */
    MPDLINE_SONG,     /* a song of the library, by its path */
    MPDLINE_ARTIST,   /* an artist, as the artist tag has it */
    MPDLINE_ALBUM,    /* an album, of the artist beside it if any */
    MPDLINE_PLAYLIST, /* a saved playlist, by its name */
};

/* Sets of kinds, for what a pick takes. */
enum : unsigned {
    MPDLINES_FOLDER = 1u << MPDLINE_FOLDER,
    MPDLINES_ARTIST = 1u << MPDLINE_ARTIST,
    MPDLINES_PLAYLIST = 1u << MPDLINE_PLAYLIST,
    MPDLINES_NAMED = ~(1u << MPDLINE_TEXT), /* whatever stands for something */
};

/* A line of the kept numbered list.  The texts stay valid until the next
   numbered list is shown, or the lists are forgotten. */
struct mpdlistline {
    mpdlinekind kind;
    const char *shown;  /* as printed, in the game's character set */
    const char *name;   /* as the server gave it, UTF-8 */
    const char *artist; /* of an album: the artist, UTF-8; "" for none */
    bool albumartist;   /* the artist is the album's album artist */
};

/* Start filling a new list, shown pagesize lines a page, numbered or not;
   the kept ones stay until mpdlistshow. */
void mpdlistbegin(int pagesize, bool numbered = false);

/* One more line of text in the game's character set, standing for
   nothing. */
void mpdlistadd(const char *text);

/* A line for the server's name of kind (a path for folders and songs),
   shown converted (a folder as "PATH/"); for an album, artist (UTF-8, null
   for none) and whether it is the album artist. */
void mpdlistaddname(mpdlinekind kind, const char *name, const char *artist = 0, bool albumartist = false);

/* Lines in the new list, kept or only counted. */
unsigned mpdlistlength();

/* The new list's lines, folders before songs, then by name as a player
   reads them: case and marks ignored ("\xC9dith" with "Edith"), a run of
   digits by its value ("mix 2" before "mix 10"); names equal so keep the
   order the server sent them in. */
void mpdlistsort();

/* The new list complete: it replaces the kept one, and its first page is
   printed (nothing for an empty list). */
void mpdlistshow();

/* The new list abandoned, its request failed: the kept ones stay. */
void mpdlistdrop();

/* Print the next page of the kept list, then "and N more (queue more)" while kept lines
   remain, or "and N more" for the lines past the bound; "no more" once
   everything was shown, or when no list was printed. */
void mpdlistpage();

/* Free every list; "queue more" then says "no more", "#N" "no list". */
void mpdlistforget();

enum mpdpick {
    MPDPICK_NONE,    /* the text is no "#N" */
    MPDPICK_REFUSED, /* it is, and the refusal was printed */
    MPDPICK_FOUND,
};

/* The line of the kept numbered list that text, "#N" (digits alone after
   the '#'), stands for, when it is one of kinds.  Otherwise prints "error:
   no list" when none was shown since the connect, "error: no such line N"
   when it has no line N, or that line N is of another kind. */
mpdpick mpdlistpick(const char *text, unsigned kinds, mpdlistline &line);

/* The first folder or song of the kept numbered list that shows as text
   (without its "N: "), the folder with its '/' dropped as typed: a name
   the server writes otherwise (percent-encoded, or with letters the game
   cannot show) is added by the path behind it.  False when none does. */
bool mpdlistfindshown(const char *text, mpdlistline &line);

}

#endif
