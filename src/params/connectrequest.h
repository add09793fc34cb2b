/* melodeck: the "connect" value: host, port and password */
#ifndef MELODECK_CONNECTREQUEST_H
#define MELODECK_CONNECTREQUEST_H

#include "fixedstr.h"

namespace melodeck {

/* Reset host, port and password to their defaults, then take them from the
   value's blank-separated tokens (host, port, password; more are ignored).
   False, with the port's token in badport, when the port is no number;
   the settings are then half done and the caller puts the old ones back.  The
   caller holds connlock. */
bool parseconnectrequest(const char *value, fixedstr &badport);

}

#endif
