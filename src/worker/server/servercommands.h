/* melodeck: the server's audio outputs and its library rescan (processing
   thread): the "outputs", "output" and "update" commands, and what each
   refresh keeps of them for the game thread's queries.
 *
 * The outputs are read once a connection is made and again by the refresh
 * after the server's news of them, so another client's switch shows at
 * once and a query never waits; the rescan's state comes from the status
 * each refresh reads anyway. */
#ifndef MELODECK_SERVERCOMMANDS_H
#define MELODECK_SERVERCOMMANDS_H

#include "mpdtypes.h"

struct mpd_connection;

namespace melodeck {

inline bool mpdservercode(int code)
{
    return code >= MPDCMD_OUTPUTS && code <= MPDCMD_UPDATE;
}

/* Carry out the command code, one of mpdservercode's, on the open
   connection. */
bool mpdservercommand(int code, const char *arg);

/* "ID: NAME (on)" or "(off)" for each output, read from the server. */
bool mpdlistoutputs(const char *arg);
/* Switch the output of mpdreadoutputarg's text arg; then its line. */
bool mpdswitchoutput(const char *arg);
/* Rescan the library, or the folder arg; "updating the library", and
   "library updated" from the refresh that finds the job done. */
bool mpdupdatelibrary(const char *arg);

/* The server's outputs into the cache; false when the request failed. */
bool mpdreadoutputs(mpd_connection *conn);
/* After a successful refresh: the rescan's state from the status it
   stored; "library updated" once the player's is done. */
void mpdfollowupdate();

/* Before a refresh stores what it read: the outputs read when they are
   stale, so that a refresh that shows its state has them too.  False when
   the connection failed; a server that refuses the list keeps it. */
bool mpdrefreshoutputs();

}

#endif
