/* melodeck: what the server of the open connection lacks of the requests
   the plug-in makes, each then done another way, and what it leaves
   unsaid (processing thread only).
 *
 * Older servers and servers of other makers speak an older protocol, or
 * parts of it: what one lacks is known from the protocol version it
 * announces, or else from its refusal of the request itself, and is
 * remembered until the connection closes, so that the player never sees
 * an error for it and the server is not asked twice. */
#ifndef MELODECK_DIALECT_H
#define MELODECK_DIALECT_H

struct mpd_connection;

namespace melodeck {

struct mpddialect {
    bool nofindadd;      /* findadd (protocol 0.16): a find, then adds */
    bool nosearchadd;    /* searchadd (0.17): a search, then adds */
    bool noseekcur;      /* seekcur (0.17): seek on the current position */
    bool notoggleoutput; /* toggleoutput (0.18): enable or disable */
    bool norangedelete;  /* delete START:END: single deletes */
    bool norangemove;    /* move START:END TO: single moves */
    /* Idle mode as BPD (protocol 0.16) has it: news that waited is at
       times answered twice, once after the next request's own answer,
       which would be read as that one's: polled once a second instead. */
    bool pollonly;
    /* The last volume the plug-in set, and the server took, was 0: a
       status without a volume then still says 0, as BPD leaves it out at
       0, not that the server has no mixer. */
    bool setzero;
};

extern mpddialect serverdialect;

/* For the connection conn, just made: what its protocol version lacks,
   nothing else. */
void mpddialectbegin(mpd_connection *conn);

/* The server refused the request just answered as a command it does not
   know (ACK 5): the refusal cleared, so that the request can be made
   another way.  False, the error left as it is, for any other failure. */
bool mpdrefusedunknown(mpd_connection *conn);

/* The same for an argument the server could not read (ACK 2), as BPD
   answers a range, and as mpd answers a position past the end. */
bool mpdrefusedargument(mpd_connection *conn);

}

#endif
