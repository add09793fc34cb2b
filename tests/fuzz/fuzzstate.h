/* Player state for the plug-in's fuzz targets: a host that swallows what it
   is handed, a current song and a few queue entries built by libmpdclient's
   own parsers, and no processing thread (nothing may reach the network). */
#ifndef MELODECK_TESTS_FUZZSTATE_H
#define MELODECK_TESTS_FUZZSTATE_H

#include <stddef.h>
#include <stdint.h>

/* Installs the host and the state once; safe to call on every input. */
void fuzzsetup();

/* Connected or not, in a player state, for the next input. */
void fuzzplayer(bool connected, int playstate);

/* Deletes what the input queued, so the next one starts afresh. */
void fuzzdropcommands();

/* Every console line and answer has been well formed: NUL-terminated
   within 260 bytes.  Aborts otherwise. */
void fuzzchecktext(const char *text);

#endif
