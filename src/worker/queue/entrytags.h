/* melodeck: the tags the listings of the queue carry and its entries keep:
   the six, and those of the four more that a format in use shows
   (processing thread) */
#ifndef MELODECK_ENTRYTAGS_H
#define MELODECK_ENTRYTAGS_H

struct mpd_connection;

namespace melodeck {

/* The extra tags (MPDENTRY_DATE, ... of queueentry.h) that the entries
   listed from now on keep, and that the connection's tag set carries:
   those that cpfmt and qfmt showed when a refresh last looked. */
extern unsigned mpdentryextras;

/* A new connection, which lists every tag: nothing narrowed yet, no
   extra kept until the first refresh looks at the formats. */
void mpdtagsbegin();

/* Whether mpdnarrowtags has done its part on conn since the connection
   began: narrowed it, or found that the server keeps every tag. */
bool mpdtagsnarrowed(mpd_connection *conn);

/* The connection's tag set narrowed to the six an entry keeps and
   mpdentryextras, in one command list, the idle answer that may come
   first read ahead of it.  The tag set holds for everything the
   connection lists afterwards: the current song as well, which the formats
   show through the same tags (and the duration, which is no tag).  False
   only for a broken connection; a server that refuses the tag set (one
   that does not know the command, or none of the tags) goes on with all
   tags: a set cleared and then refused its tags would show no tag at all,
   so it is given all of them back.  For protocol 0.21 on, which has
   the tag set. */
bool mpdnarrowtags(mpd_connection *conn);

/* Before a refresh asks for the current song: mpdentryextras made what
   the formats show now, the connection's tag set narrowed to it again when
   it changed and was narrowed before (else the next whole listing
   narrows it, and until then every tag comes).  relist is set when it grew, for the entries
   cached so far lack the new tags: the queue is to be listed whole.  False
   when the request failed. */
bool mpdfollowformats(mpd_connection *conn, bool &relist);

}

#endif
