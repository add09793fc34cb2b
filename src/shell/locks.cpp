#include "locks.h"

#include <stdio.h>
#include <stdlib.h>

namespace melodeck {

SDL_mutex *cmdlock = 0;
SDL_mutex *connlock = 0;
SDL_mutex *queuelock = 0;
SDL_mutex *processlock = 0;
SDL_cond *shouldprocess = 0;

#ifdef MELODECK_LOCKCHECK
/* Each thread keeps the locks it holds, innermost last; a lock may be held
   again by the same thread (recursion) but a new lock must rank above every
   lock already held. */
enum { MAXHELD = 16 };
static thread_local SDL_mutex *held[MAXHELD];
static thread_local int heldcount;

static int lockrank(SDL_mutex *lock)
{
    if (lock == connlock) return 0;
    if (lock == queuelock || lock == processlock) return 1;
    return 2; /* cmdlock */
}

static const char *lockname(SDL_mutex *lock)
{
    if (lock == connlock) return "connlock";
    if (lock == queuelock) return "queuelock";
    if (lock == processlock) return "processlock";
    if (lock == cmdlock) return "cmdlock";
    return "unknown lock";
}

static void checktake(SDL_mutex *lock)
{
    bool again = false;
    for (int i = 0; i < heldcount; i++)
        if (held[i] == lock) again = true;
    if (!again) {
        for (int i = 0; i < heldcount; i++) {
            if (lockrank(held[i]) >= lockrank(lock)) {
                fprintf(stderr, "melodeck: lock order violated: %s taken while holding %s\n",
                        lockname(lock), lockname(held[i]));
                abort();
            }
        }
    }
    if (heldcount == MAXHELD) {
        fprintf(stderr, "melodeck: lock nesting too deep\n");
        abort();
    }
    held[heldcount++] = lock;
}

static void checkdrop(SDL_mutex *lock)
{
    for (int i = heldcount - 1; i >= 0; i--) {
        if (held[i] == lock) {
            for (int j = i; j < heldcount - 1; j++) held[j] = held[j + 1];
            heldcount--;
            return;
        }
    }
    fprintf(stderr, "melodeck: %s released but not held\n", lockname(lock));
    abort();
}
#endif

void takelock(SDL_mutex *lock)
{
#ifdef MELODECK_LOCKCHECK
    checktake(lock);
#endif
    SDL_mutexP(lock);
}

void droplock(SDL_mutex *lock)
{
    SDL_mutexV(lock);
#ifdef MELODECK_LOCKCHECK
    checkdrop(lock);
#endif
}

int waitprocesssignal(unsigned ms)
{
    return SDL_CondWaitTimeout(shouldprocess, processlock, ms);
}

}
