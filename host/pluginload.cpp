/*
 * Takes the plug-in from a path to a usable entry point and back, and checks the record its init
 * returns. A load that fails leaves the handle null, which callers use to tell whether something
 * is loaded.
 */
#include "pluginload.h"

#include <dlfcn.h>
#include <string.h>

bool loadplugin(loadedplugin &p, std::string &error)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not later in the middle
    // of a call.
    p.handle = dlopen(p.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!p.handle) {
        const char *why = dlerror();
        error = why ? why : "dlopen failed";
        return false;
    }
    p.init = reinterpret_cast<melodeck::plugininitfunc>(dlsym(p.handle, "init"));
    if (!p.init) {
        error = p.path + ": no entry point init";
        dlclose(p.handle);
        p.handle = nullptr;
        return false;
    }
    return true;
}

void unloadplugin(loadedplugin &p)
{
    // The path is kept, so that a later load can use it again.
    if (p.handle) dlclose(p.handle);
    p.handle = nullptr;
    p.init = nullptr;
    p.descriptor = nullptr;
}

// Gathers all the problems, joined by "; ", instead of stopping at the first. d must not be null.
std::string descriptorproblem(const melodeck::plugin *d)
{
    std::string problem;
    auto expect = [&problem](bool ok, const char *what) {
        if (ok) return;
        if (!problem.empty()) problem += "; ";
        problem += what;
    };
    expect(d->apiversion == 17 && d->kind == 2, "not a plug-in of the kind and interface the host loads");
    expect(d->hostversion == 0x20600 && d->build == 974, "made for another host version");
    // The search is bounded by the array, as a string function would run past an unterminated
    // name.
    expect(memchr(d->name, '\0', sizeof d->name) != nullptr, "name not terminated");
    expect(d->deinit && d->canunload && d->setparam && d->getparam && d->getparams,
           "a descriptor function is missing");
    return problem;
}
