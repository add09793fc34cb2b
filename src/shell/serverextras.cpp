/*
 * Resets the cached server state, finds a cached output by id and parses a typed output argument.
 * The first two take no lock themselves, so callers must see to exclusion; the parser touches only
 * its arguments.
 */
#include "serverextras.h"

#include "values/readvalue.h"

namespace melodeck {

void mpdserverextras::reset()
{
    while (!outputs.empty()) outputs.pop();
    updating = false;
    outputsstale = true;
    updatejob = 0;
}

const mpdoutput *mpdfindoutput(unsigned id)
{
    for (int i = 0; i < serverextras.outputs.length(); i++)
        if (serverextras.outputs[i].id == id) return &serverextras.outputs[i];
    return 0;
}

static const char *skipblanks(const char *p)
{
    while (*p == ' ') p++;
    return p;
}

mpdoutputarg mpdreadoutputarg(const char *text, unsigned &id, int &to)
{
    const char *p = skipblanks(text);
    if (*p < '0' || *p > '9') return OUTPUTARG_BADID;
    /* The client library sends an id as an int; no server numbers its
       outputs anywhere near the end of that range. */
    unsigned long long n = 0;
    // Checked after each digit, so n cannot overflow however long the text is: 2147483647 passes,
    // 2147483648 is refused.
    for (; *p >= '0' && *p <= '9'; p++)
        if ((n = n * 10 + (unsigned)(*p - '0')) > 0x7FFFFFFFull) return OUTPUTARG_BADID;
    if (*p && *p != ' ') return OUTPUTARG_BADID;
    id = (unsigned)n;
    p = skipblanks(p);
    to = -1;
    if (!*p) return OUTPUTARG_OK;
    int on;
    // By now id is set, and to stays -1.
    if (!readswitch(p, on)) return OUTPUTARG_BADSWITCH;
    to = on != 0;
    return OUTPUTARG_OK;
}

}
