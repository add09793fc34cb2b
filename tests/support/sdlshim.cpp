/*
 * Puts its own definitions of SDL's mutex, condition and thread functions in front of the real
 * ones. An outside call to create, destroy or wait goes through enter, which counts it, runs its
 * hook and decides whether it fails; the real function then runs with depth raised, so that calls
 * SDL makes to itself are passed on uncounted. Locking and unlocking are not counted: they keep
 * the per-thread list of held mutexes and stop one thread at the gate. statelock guards the
 * counts, hooks and object lists, gatelock the gate. sdlreset has to run before each test, as all
 * this state is global.
 */
#include "sdlshim.h"

#include "deadline.h"

#include <SDL/SDL_mutex.h>
#include <SDL/SDL_thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <set>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Not recursive, and never held while a hook, an SDL function or a thread's function runs, since
// those may call back into the shims.
std::mutex statelock;
int callcount[SDLCALL_COUNT];
// 0 means no failure is armed: a count is at least 1 by the time it is compared.
int failat[SDLCALL_COUNT];
std::function<void()> hooks[SDLCALL_COUNT];
std::set<void *> live;
// In order of creation. Destroyed mutexes stay in the list so that the numbering holds, so an
// entry may point to a mutex that no longer exists.
std::vector<SDL_mutex *> mutexes;
bool plainthreads = false;

/* A thread started for SDL_CreateThread when plainthreads is set; its
   address is the handle the caller gets. */
struct plainthread {
    std::thread thread;
    int (*fn)(void *);
    void *data;
    int status = 0;
};
// sdlreset leaves this set alone, so a thread started before a reset can still be joined after it.
std::set<plainthread *> plains;
std::atomic<long> lastplaintid{0};

std::mutex gatelock;
std::condition_variable gatechange;
// Atomic because SDL_mutexP looks at it without gatelock; passgate checks it again under the lock.
std::atomic<SDL_mutex *> gated{nullptr};
std::thread::id gateowner;
bool gateblocked = false;
unsigned long gateopenings = 0;

/* Depth of shim calls on this thread: a call made while another is on its
   way through SDL is SDL calling itself. */
thread_local int depth = 0;

/* The mutexes this thread holds, once per take: a take of one it holds
   already (they are recursive) passes the gate, which would otherwise
   keep it while it holds the lock and so hold up everyone else. */
thread_local std::vector<SDL_mutex *> heldhere;

bool holdshere(SDL_mutex *mutex)
{
    for (SDL_mutex *m : heldhere)
        if (m == mutex) return true;
    return false;
}

template <class F> F realsdl(const char *name)
{
    // RTLD_NEXT searches the objects after this one, which finds SDL's definition; an ordinary
    // lookup would find the shim again and recurse.
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "sdlshim: the real %s is not loaded: link SDL into the test\n", name);
        abort();
    }
    return reinterpret_cast<F>(f);
}

// The static local makes the lookup happen once per function, even when threads race to the first
// call.
#define REAL(name) static auto real = realsdl<decltype(&::name)>(#name)

/* Counts the call and runs its hook, outside SDL; true when the call is
   to fail. */
bool enter(sdlcall call)
{
    std::function<void()> hook;
    bool fail;
    {
        std::lock_guard<std::mutex> hold(statelock);
        // The count must match exactly, so one call fails: with failat 2 the first call passes,
        // the second fails and the third passes.
        fail = ++callcount[call] == failat[call];
        // The swap leaves the slot empty, so a hook runs once, and lets it run after the lock is
        // released. It may therefore set a new hook or call SDL itself.
        hook.swap(hooks[call]);
    }
    if (hook) hook();
    return fail;
}

void created(void *object)
{
    std::lock_guard<std::mutex> hold(statelock);
    live.insert(object);
}

void destroyed(void *object)
{
    std::lock_guard<std::mutex> hold(statelock);
    // Erasing an address that is not in the set, such as that of an object made before the reset,
    // does nothing.
    live.erase(object);
}

// Declared after enter in every shim that uses it, so that SDL calls made by a hook still count as
// outside calls.
struct nested {
    nested() { depth++; }
    ~nested() { depth--; }
};

void passgate(SDL_mutex *lock)
{
    std::unique_lock<std::mutex> hold(gatelock);
    // Checked again under the lock, because another thread may have taken the gate, or it may have
    // been opened, since SDL_mutexP looked.
    if (gated.load() != lock || std::this_thread::get_id() == gateowner) return;
    // The gate stops one thread only: clearing it here lets later takers through to the mutex
    // while this one waits.
    gated.store(nullptr);
    gateblocked = true;
    gatechange.notify_all();
    /* Until the gate opens after this block: a gate set again at once
       does not keep a thread that was let through. */
    unsigned long opened = gateopenings;
    // The wait gives up gatelock and has no time limit. If opened is 4, sdlopengate makes the
    // count 5 and this thread leaves even when sdlgate has set a new gate before it wakes.
    gatechange.wait(hold, [&] { return gateopenings != opened; });
}

}

void sdlreset()
{
    {
        std::lock_guard<std::mutex> hold(statelock);
        for (int i = 0; i < SDLCALL_COUNT; i++) {
            callcount[i] = 0;
            failat[i] = 0;
            hooks[i] = nullptr;
        }
        live.clear();
        mutexes.clear();
        plainthreads = false;
    }
    lastplaintid = 0;
    // Also frees a thread still blocked at a gate from before the reset. statelock is already
    // released, so the two locks are never held together here.
    sdlopengate();
}

void sdlfailnth(sdlcall call, int n)
{
    std::lock_guard<std::mutex> hold(statelock);
    // n counts from the last reset, not from now: after two calls, 3 makes the next one fail.
    failat[call] = n;
}

int sdlcalls(sdlcall call)
{
    std::lock_guard<std::mutex> hold(statelock);
    return callcount[call];
}

int sdlliveobjects()
{
    std::lock_guard<std::mutex> hold(statelock);
    return (int)live.size();
}

SDL_mutex *sdlcreatedmutex(int n)
{
    std::lock_guard<std::mutex> hold(statelock);
    return n >= 1 && n <= (int)mutexes.size() ? mutexes[n - 1] : nullptr;
}

int sdlmutexcount()
{
    std::lock_guard<std::mutex> hold(statelock);
    return (int)mutexes.size();
}

void sdlplainthreads()
{
    std::lock_guard<std::mutex> hold(statelock);
    plainthreads = true;
}

long sdlthreadid()
{
    return lastplaintid.load();
}

void sdlonnext(sdlcall call, std::function<void()> hook)
{
    std::lock_guard<std::mutex> hold(statelock);
    hooks[call] = std::move(hook);
}

void sdlgate(SDL_mutex *lock)
{
    std::lock_guard<std::mutex> hold(gatelock);
    gateowner = std::this_thread::get_id();
    // Forgets an earlier block, which would otherwise satisfy sdlwaitgate at once.
    gateblocked = false;
    gated.store(lock);
}

bool sdlwaitgate()
{
    std::unique_lock<std::mutex> hold(gatelock);
    return gatechange.wait_for(hold, std::chrono::milliseconds(DEADLINE_MS), [] { return gateblocked; });
}

void sdlopengate()
{
    std::lock_guard<std::mutex> hold(gatelock);
    gated.store(nullptr);
    gateopenings++;
    gatechange.notify_all();
}

}

using namespace testsupport;

extern "C" {

SDL_cond *SDL_CreateCond(void)
{
    REAL(SDL_CreateCond);
    if (depth) return real();
    if (enter(SDLCALL_CREATECOND)) return nullptr;
    nested n;
    SDL_cond *cond = real();
    if (cond) created(cond);
    return cond;
}

void SDL_DestroyCond(SDL_cond *cond)
{
    REAL(SDL_DestroyCond);
    if (depth) return real(cond);
    // The result is ignored: destroy and wait calls are counted and run their hooks, but cannot be
    // made to fail.
    enter(SDLCALL_DESTROYCOND);
    nested n;
    // Has to come before the real destroy. Once the memory is free, another thread may create an
    // object at the same address, and a late erase would drop that one from the set.
    destroyed(cond);
    real(cond);
}

int SDL_CondWaitTimeout(SDL_cond *cond, SDL_mutex *mutex, Uint32 ms)
{
    REAL(SDL_CondWaitTimeout);
    if (depth) return real(cond, mutex, ms);
    enter(SDLCALL_CONDWAITTIMEOUT);
    nested n;
    return real(cond, mutex, ms);
}

SDL_mutex *SDL_CreateMutex(void)
{
    REAL(SDL_CreateMutex);
    if (depth) return real();
    if (enter(SDLCALL_CREATEMUTEX)) return nullptr;
    nested n;
    SDL_mutex *mutex = real();
    if (mutex) {
        created(mutex);
        // created has released statelock again by now; taking it around both would deadlock.
        std::lock_guard<std::mutex> hold(statelock);
        mutexes.push_back(mutex);
    }
    return mutex;
}

void SDL_DestroyMutex(SDL_mutex *mutex)
{
    REAL(SDL_DestroyMutex);
    if (depth) return real(mutex);
    enter(SDLCALL_DESTROYMUTEX);
    nested n;
    destroyed(mutex);
    real(mutex);
}

int SDL_mutexP(SDL_mutex *mutex)
{
    REAL(SDL_mutexP);
    // The comparison with the gate comes first, so that a lock with no gate set costs one atomic
    // read.
    if (gated.load(std::memory_order_acquire) == mutex && !depth && !holdshere(mutex)) passgate(mutex);
    int result = real(mutex);
    if (result == 0) heldhere.push_back(mutex);
    return result;
}

int SDL_mutexV(SDL_mutex *mutex)
{
    REAL(SDL_mutexV);
    // Removes one entry per unlock, the newest first, so a mutex taken twice still counts as held
    // after one unlock.
    for (size_t i = heldhere.size(); i-- > 0;)
        if (heldhere[i] == mutex) {
            heldhere.erase(heldhere.begin() + i);
            break;
        }
    return real(mutex);
}

SDL_Thread *SDL_CreateThread(int(SDLCALL *fn)(void *), void *data)
{
    REAL(SDL_CreateThread);
    if (depth) return real(fn, data);
    if (enter(SDLCALL_CREATETHREAD)) return nullptr;
    bool plain;
    {
        std::lock_guard<std::mutex> hold(statelock);
        plain = plainthreads;
    }
    if (plain) {
        // On the heap because its address is the caller's handle; SDL_WaitThread deletes it.
        plainthread *t = new plainthread;
        t->fn = fn;
        t->data = data;
        {
            std::lock_guard<std::mutex> hold(statelock);
            plains.insert(t);
        }
        t->thread = std::thread([t] {
            // Stored before the function starts, so the id is known while the function runs.
            lastplaintid = syscall(SYS_gettid);
            t->status = t->fn(t->data);
        });
        return reinterpret_cast<SDL_Thread *>(t);
    }
    // depth belongs to this thread alone, so calls from the new thread's function are counted.
    nested n;
    return real(fn, data);
}

void SDL_WaitThread(SDL_Thread *thread, int *status)
{
    REAL(SDL_WaitThread);
    if (depth) return real(thread, status);
    enter(SDLCALL_WAITTHREAD);
    plainthread *t = reinterpret_cast<plainthread *>(thread);
    bool plain;
    {
        std::lock_guard<std::mutex> hold(statelock);
        // The pointer is only a key until the set confirms it; a thread of SDL's own is not found
        // and goes to the real function.
        plain = plains.erase(t) == 1;
    }
    if (plain) {
        // Joined without statelock, which the ending thread may need for its own shim calls.
        t->thread.join();
        if (status) *status = t->status;
        delete t;
        return;
    }
    nested n;
    real(thread, status);
}

}
