#include "connectrequest.h"

#include "shell/values/readvalue.h"
#include "shell/state.h"
#include "shell/vector.h"

#include <string.h>

namespace melodeck {

connectvalue parseconnectrequest(const char *value, fixedstr &badport)
{
    fixedstrcopy(connection.host, MPD_DEFAULTHOST);
    connection.port = MPD_DEFAULTPORT;
    fixedstrcopy(connection.password, "");
    if (!value[0]) return CONNECTVALUE_OK;

    size_t n = strlen(value);
    char *copy = new char[n + 1];
    memcpy(copy, value, n + 1);
    vector<const char *> tokens;
    char *save = 0;
    for (char *t = strtok_r(copy, " ", &save); t; t = strtok_r(0, " ", &save)) tokens.add(t);

    /* Cut to what host holds, a "password@host" would lose its '@' and its
       host, and the password would be shown as the host. */
    connectvalue result = CONNECTVALUE_OK;
    if (tokens.length() >= 1 && strlen(tokens[0]) >= FIXEDSTR_SIZE) result = CONNECTVALUE_HOSTTOOLONG;
    if (tokens.length() >= 3) fixedstrcopy(connection.password, tokens[2]);
    /* A port outside a TCP port's range would be cut to 16 bits on the
       way and reach another one. */
    if (result == CONNECTVALUE_OK && tokens.length() >= 2 &&
        (!readnumber(tokens[1], connection.port) || connection.port < 0 || connection.port > 65535)) {
        fixedstrcopy(badport, tokens[1]);
        result = CONNECTVALUE_BADPORT;
    }
    if (tokens.length() >= 1) fixedstrcopy(connection.host, tokens[0]);
    delete[] copy;
    return result;
}

}
