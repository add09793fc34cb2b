/* melodeck-host: the state of one run of the host. */
#ifndef MELODECK_HOST_SESSION_H
#define MELODECK_HOST_SESSION_H

#include "pluginload.h"

#include <string>
#include <vector>

struct session {
    loadedplugin plugin;
    bool colour = false;
    /* Exit status: 1 once anything failed (load, init, a :wait). */
    int status = 0;
    /* Plain texts of the console lines printed since the last :wait. */
    std::vector<std::string> seen;
    /* A connect the plug-in accepted, until the line it ends with is
       printed or deinit has waited for it. */
    bool connecting = false;
};

#endif
