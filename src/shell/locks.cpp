#include "locks.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace melodeck {

SDL_mutex *cmdlock = 0;
SDL_mutex *connlock = 0;
SDL_mutex *queuelock = 0;
int wakefd = -1;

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
    if (lock == queuelock) return 1;
    return 2; /* cmdlock */
}

static const char *lockname(SDL_mutex *lock)
{
    if (lock == connlock) return "connlock";
    if (lock == queuelock) return "queuelock";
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

bool createwakeup()
{
    wakefd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return wakefd >= 0;
}

void destroywakeup()
{
    if (wakefd >= 0) close(wakefd);
    wakefd = -1;
}

void raisewakeup()
{
    uint64_t one = 1;
    /* Fails only when the count is full, and a full count wakes as well. */
    if (write(wakefd, &one, sizeof one) < 0) return;
}

void clearwakeup()
{
    uint64_t count;
    if (read(wakefd, &count, sizeof count) < 0) return;
}

}
