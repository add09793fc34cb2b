/* melodeck-host: loading the plug-in as the game does, and checking the
   descriptor it hands back. */
#ifndef MELODECK_HOST_PLUGINLOAD_H
#define MELODECK_HOST_PLUGINLOAD_H

#include "hostapi.h"

#include <string>

struct loadedplugin {
    std::string path;
    void *handle = nullptr;
    melodeck::plugininitfunc init = nullptr;
    melodeck::plugin *descriptor = nullptr; /* set from init to deinit */
};

/* dlopen the object and find init; false with the reason in error. */
bool loadplugin(loadedplugin &p, std::string &error);

/* dlclose; the caller has called deinit if init succeeded. */
void unloadplugin(loadedplugin &p);

/* Empty when the descriptor holds what the game expects of melodeck,
   otherwise what is wrong. */
std::string descriptorproblem(const melodeck::plugin *d);

#endif
