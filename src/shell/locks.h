/* melodeck: the three locks and the processing thread's wake-up.
 *
 * Order over the whole plug-in: connlock first; queuelock after it;
 * cmdlock last, with nothing taken while it is held.
 * The mutexes are recursive (SDL 1.2's are).  Builds with MELODECK_LOCKCHECK
 * abort on the first take that breaks the order. */
#ifndef MELODECK_LOCKS_H
#define MELODECK_LOCKS_H

#include <SDL/SDL_mutex.h>

namespace melodeck {

extern SDL_mutex *cmdlock;
extern SDL_mutex *connlock;
extern SDL_mutex *queuelock;

/* The wake-up: an eventfd that the processing thread waits on beside the
   server's socket.  Its count holds a signal that nobody waited for, so a
   command queued between the thread's last look at the list and its wait
   ends that wait at once.  -1 while there is none. */
extern int wakefd;

void takelock(SDL_mutex *lock);
void droplock(SDL_mutex *lock);

/* Create the wake-up; false when the system has none to give. */
bool createwakeup();
void destroywakeup();
/* Count one wake-up; any thread. */
void raisewakeup();
/* Forget the wake-ups counted so far; the processing thread, after a wait. */
void clearwakeup();

}

#endif
