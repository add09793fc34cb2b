/* melodeck: the last long list printed, kept for "queue more" (processing
   thread only).
 *
 * A list that is cut shows one page and keeps the rest, so that "queue
 * more" shows the next page with no request to the server.  A new list
 * replaces the kept one, and a disconnect forgets it: its lines describe
 * a server the player may no longer be connected to.  What is kept is
 * bounded, so that a library of any size cannot grow the game's memory
 * without end; lines past the bound are only counted. */
#ifndef MELODECK_KEPTLIST_H
#define MELODECK_KEPTLIST_H

namespace melodeck {

enum {
    MPDLIST_MAXLINES = 100000,
    MPDLIST_MAXBYTES = 4 << 20,
    MPDLIST_FINDPAGE = 10,
    MPDLIST_PAGE = 20,
};

/* Start filling a new list, shown pagesize lines a page; the kept one
   stays until mpdlistshow. */
void mpdlistbegin(int pagesize);

/* One more line of text in the game's character set; group orders the
   lines before the names when sorted (folders before songs). */
void mpdlistadd(const char *text, unsigned char group = 0);

/* The same for a server's UTF-8 text, converted first; a text of which
   the conversion keeps nothing is left out, since the player could
   neither read nor type it. */
void mpdlistaddutf8(const char *text, unsigned char group = 0);

/* Lines in the new list, kept or only counted. */
unsigned mpdlistlength();

/* The new list's lines by group, then by name ignoring case within ISO-8859-1;
   names that differ only in case keep a fixed order (upper case first). */
void mpdlistsort();

/* The new list complete: it replaces the kept one, and its first page is
   printed (nothing for an empty list). */
void mpdlistshow();

/* The new list abandoned, its request failed: the kept one stays. */
void mpdlistdrop();

/* Print the next page of the kept list, then "and N more (queue more)" while kept lines
   remain, or "and N more" for the lines past the bound; "no more" once
   everything was shown, or when no list was printed. */
void mpdlistpage();

/* Free both lists; "queue more" then says "no more". */
void mpdlistforget();

}

#endif
