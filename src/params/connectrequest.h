/* melodeck: the "connect" value: host, port and password */
#ifndef MELODECK_CONNECTREQUEST_H
#define MELODECK_CONNECTREQUEST_H

namespace melodeck {

/* Reset host, port and password to their defaults, then take them from the
   value's blank-separated tokens (host, port, password; more are ignored).
   The caller holds connlock. */
void parseconnectrequest(const char *value);

}

#endif
