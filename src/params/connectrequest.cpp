#include "connectrequest.h"

#include "shell/readint.h"
#include "shell/state.h"
#include "shell/vector.h"

#include <string.h>

namespace melodeck {

bool parseconnectrequest(const char *value)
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

    /* Cut to what host holds, "password@host" would lose its host and be
       shown with the password in its place. */
    bool fits = tokens.length() == 0 || strlen(tokens[0]) < FIXEDSTR_SIZE;
    if (fits && tokens.length() >= 3) fixedstrcopy(connection.password, tokens[2]);
    if (fits && tokens.length() >= 2) connection.port = readint(tokens[1]);
    if (fits && tokens.length() >= 1) fixedstrcopy(connection.host, tokens[0]);
    delete[] copy;
    return fits;
}

}
