/* melodeck: the player actions (processing thread).
 *
 * One function each, all of one shape: the command's argument in, true on
 * success.  None prints; a failure is reported by the thread's error path. */
#ifndef MELODECK_ACTIONS_H
#define MELODECK_ACTIONS_H

namespace melodeck {

struct seekvalue;

bool mpdplay(const char *arg);
bool mpdpause(const char *arg);
bool mpdstop(const char *arg);
bool mpdseekcmd(const char *arg);
bool mpdprevious(const char *arg);
bool mpdnext(const char *arg);
bool mpdvolumeup(const char *arg);
bool mpdvolumedown(const char *arg);
bool mpdvolume(const char *arg);
bool mpdmutecmd(const char *arg);
bool mpdcrossfade(const char *arg);
bool mpdconsume(const char *arg);
bool mpdrandom(const char *arg);
bool mpdrepeat(const char *arg);
bool mpdsingle(const char *arg);

/* mpdpause, and whether it changes the play state, for the announcement
   of the song: not when "pause 1" or "pause 0" finds the server paused,
   playing or stopped as wished, which sends nothing. */
bool mpdpauseto(const char *arg, bool &changes);
/* Clamp to 0..100, store as the cached volume, send it. */
bool mpdsetvolume(int volume);
/* Mute when the cached volume is not 0, else restore the muted one. */
bool mpdmute();
/* Seek within the current song, while playing: to a percentage, to a
   time, or by seconds from the elapsed time. */
bool mpdseek(const seekvalue &seek);

}

#endif
