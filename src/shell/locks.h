/* melodeck: the four locks and the wake-up condition.
 *
 * Order over the whole plug-in: connlock first; queuelock or processlock
 * after it, never both; cmdlock last, with nothing taken while it is held.
 * The mutexes are recursive (SDL 1.2's are).  Builds with MELODECK_LOCKCHECK
 * abort on the first take that breaks the order. */
#ifndef MELODECK_LOCKS_H
#define MELODECK_LOCKS_H

#include <SDL/SDL_mutex.h>

namespace melodeck {

extern SDL_mutex *cmdlock;
extern SDL_mutex *connlock;
extern SDL_mutex *queuelock;
extern SDL_mutex *processlock;
extern SDL_cond *shouldprocess;

void takelock(SDL_mutex *lock);
void droplock(SDL_mutex *lock);

/* The timed wait on shouldprocess: releases processlock while asleep.
   0 when signalled, 1 on time-out, -1 on error, as SDL_CondWaitTimeout. */
int waitprocesssignal(unsigned ms);

}

#endif
