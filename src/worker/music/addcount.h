/* melodeck: what one add put in the queue, counted where the server adds
   (processing thread only).
 *
 * The queue's growth between two requests counts another client's adds
 * as well.  Each add request goes out instead between a status ahead of
 * it and one behind it, in one command list, which mpd runs whole before
 * any other client's request: the growth between those two is what the
 * request added.  Songs added one by one are counted as they go in. */
#ifndef MELODECK_ADDCOUNT_H
#define MELODECK_ADDCOUNT_H

struct mpd_connection;

namespace melodeck {

enum : unsigned { MPDADD_UNKNOWN = ~0u };

struct mpdaddcount {
    unsigned before; /* the queue's length ahead of the add, MPDADD_UNKNOWN until read */
    unsigned added;
};

extern mpdaddcount addcount;

/* A new add: nothing counted. */
void mpdaddforget();

/* In front of an add request's send: the command list opened, with the
   status ahead of it. */
bool mpdaddbegin(mpd_connection *conn);

/* In place of mpdanswered for that request, sent as mpdanswered takes
   it: the status behind it closes the list, the answer is read, and what
   the request added is counted (addcount.before the length ahead of it). */
bool mpdaddanswered(mpd_connection *conn, bool sent);

/* n songs added one by one. */
void mpdaddcounted(unsigned n);

}

#endif
