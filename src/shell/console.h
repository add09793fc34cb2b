/* melodeck: console lines to the host, always "melodeck: <text>" */
#ifndef MELODECK_CONSOLE_H
#define MELODECK_CONSOLE_H

namespace melodeck {

/* Format the text into a fixedstr and hand it to the host's conprint
   (host thread only). */
void conmsg(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));

/* The same through conprintsafe, which either thread may call with locks
   held. */
void conmsgsafe(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));

}

#endif
