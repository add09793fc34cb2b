/* melodeck: the named parameters through which the host sets, commands and
   queries (host thread only) */
#ifndef MELODECK_PARAMS_H
#define MELODECK_PARAMS_H

namespace melodeck {

/* Set a parameter or issue a command; 1 done, 0 refused. */
int setparam(const char *name, const char *value);

/* Hand the value of a parameter to the host's setresult. */
void getparam(const char *name, const char *arg);

}

#endif
