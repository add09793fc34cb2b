/* melodeck: the "connect" value: host, port and password */
#ifndef MELODECK_CONNECTREQUEST_H
#define MELODECK_CONNECTREQUEST_H

namespace melodeck {

/* Reset host, port and password to their defaults, then take them from the
   value's blank-separated tokens (host, port, password; more are ignored).
   False, with the defaults left, when the host is longer than host holds.
   The caller holds connlock. */
bool parseconnectrequest(const char *value);

}

#endif
