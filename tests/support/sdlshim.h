/* The SDL 1.2 entry points that the plug-in's lifecycle and idle wait use,
 * defined by the test executable itself so that a test can make one of them
 * fail or stop at a chosen moment.
 *
 * melodeck.so does not link SDL: its SDL symbols are resolved from the
 * process, and the executable's own (exported) definitions come first.
 * Every definition forwards to the real SDL (dlsym RTLD_NEXT) unless told
 * otherwise.  Only calls from outside SDL are counted and can be made to
 * fail: the calls SDL makes to itself (SDL_CreateThread creates a mutex of
 * its own) pass through untouched.  reset() before a test; the counts start
 * from there. */
#ifndef MELODECK_TESTS_SDLSHIM_H
#define MELODECK_TESTS_SDLSHIM_H

#include <functional>

struct SDL_mutex;

namespace testsupport {

enum sdlcall {
    SDLCALL_CREATECOND,
    SDLCALL_CREATEMUTEX,
    SDLCALL_CREATETHREAD,
    SDLCALL_DESTROYCOND,
    SDLCALL_DESTROYMUTEX,
    SDLCALL_WAITTHREAD,
    SDLCALL_CONDWAITTIMEOUT,
    SDLCALL_COUNT
};

/* Counts to zero, no failure armed, no hook, no gate, SDL's own threads. */
void sdlreset();

/* The n-th call (1-based, from the last reset) of a create call returns
   null without creating anything. */
void sdlfailnth(sdlcall call, int n);

/* Calls made so far, the failed ones included. */
int sdlcalls(sdlcall call);

/* Conditions and mutexes created and not yet destroyed. */
int sdlliveobjects();

/* The n-th mutex created since the reset (1-based), null if none, and how
   many were created. */
SDL_mutex *sdlcreatedmutex(int n);
int sdlmutexcount();

/* From now on (until the reset) SDL_CreateThread starts the function on a
   plain thread of the process instead of one of SDL's, which set up their
   own signal mask: so that only what the function itself does shows.
   SDL_WaitThread joins it.  sdlthreadid is the kernel's id of the last
   thread started so, 0 until it runs. */
void sdlplainthreads();
long sdlthreadid();

/* Run hook on the calling thread at the next call, before the call goes on
   to SDL. */
void sdlonnext(sdlcall call, std::function<void()> hook);

/* The gate: the next SDL_mutexP(lock) made by a thread other than the one
   that calls sdlgate, and that does not hold the lock already, blocks
   before it locks, until sdlopengate().
   sdlwaitgate waits (bounded) until a thread is blocked there. */
void sdlgate(SDL_mutex *lock);
bool sdlwaitgate();
void sdlopengate();

}

#endif
