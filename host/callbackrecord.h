/* melodeck-host: the callback record a host hands to the plug-in's init. */
#ifndef MELODECK_HOST_CALLBACKRECORD_H
#define MELODECK_HOST_CALLBACKRECORD_H

#include "hostapi.h"

/* The record with the host's three callbacks in their words; every other
   word, if the plug-in ever calls it, says which and aborts. */
melodeck::pluginhost callbackrecord(melodeck::hostprintfunc conprint, melodeck::hostprintfunc conprintsafe,
                                    void (*setresult)(const char *text));

#endif
