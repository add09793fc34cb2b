#include "connectrequest.h"

#include "shell/readvalue.h"
#include "shell/state.h"
#include "shell/vector.h"

#include <string.h>

namespace melodeck {

bool parseconnectrequest(const char *value, fixedstr &badport)
{
    fixedstrcopy(connection.host, MPD_DEFAULTHOST);
    connection.port = MPD_DEFAULTPORT;
    fixedstrcopy(connection.password, "");
    if (!value[0]) return true;

    size_t n = strlen(value);
    char *copy = new char[n + 1];
    memcpy(copy, value, n + 1);
    vector<const char *> tokens;
    char *save = 0;
    for (char *t = strtok_r(copy, " ", &save); t; t = strtok_r(0, " ", &save)) tokens.add(t);

    if (tokens.length() >= 3) fixedstrcopy(connection.password, tokens[2]);
    bool ok = tokens.length() < 2 || readnumber(tokens[1], connection.port);
    if (!ok) fixedstrcopy(badport, tokens[1]);
    if (tokens.length() >= 1) fixedstrcopy(connection.host, tokens[0]);
    delete[] copy;
    return ok;
}

}
