#include "serverextras.h"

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

const char *mpdreadoutputarg(const char *text, unsigned &id, int &to)
{
    const char *p = skipblanks(text);
    if (*p < '0' || *p > '9') return "error: invalid output";
    /* The client library sends an id as an int; no server numbers its
       outputs anywhere near the end of that range. */
    unsigned long long n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if ((n = n * 10 + (unsigned)(*p - '0')) > 0x7FFFFFFFull) return "error: invalid output";
    if (*p && *p != ' ') return "error: invalid output";
    id = (unsigned)n;
    p = skipblanks(p);
    to = -1;
    if (!*p) return 0;
    if ((*p != '0' && *p != '1') || *skipblanks(p + 1)) return "error: invalid number";
    to = *p - '0';
    return 0;
}

}
