/* melodeck: the "connect" value: host, port and password */
#ifndef MELODECK_CONNECTREQUEST_H
#define MELODECK_CONNECTREQUEST_H

#include "fixedstr.h"

namespace melodeck {

/* Reset host, port and password to their defaults, then take them from the
   value's blank-separated tokens (host, port, password; more are ignored).
   Anything but CONNECTVALUE_OK leaves the settings half done, and the
   caller puts the old ones back.  The caller holds connlock. */
enum connectvalue {
    CONNECTVALUE_OK,
    CONNECTVALUE_HOSTTOOLONG, /* longer than the 259 bytes host holds */
    CONNECTVALUE_BADPORT,     /* no number; the port's token in badport */
};
connectvalue parseconnectrequest(const char *value, fixedstr &badport);

}

#endif
