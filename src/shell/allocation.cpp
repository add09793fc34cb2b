/* melodeck: the engine's allocation operators.
 *
 * Memory comes from malloc; running out ends the process, so no caller ever
 * sees null.  These definitions stay local to the shared object (see the
 * export map), so they never interpose on the game's own operators. */
#include <new>
#include <stdlib.h>

static void *engineallocate(size_t n)
{
    void *p = malloc(n ? n : 1);
    if (!p) abort();
    return p;
}

void *operator new(size_t n) { return engineallocate(n); }
void *operator new[](size_t n) { return engineallocate(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept { return engineallocate(n); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept { return engineallocate(n); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
