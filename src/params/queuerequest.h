/* melodeck: the "queue" sub-commands, shared by setparam and getparam */
#ifndef MELODECK_QUEUEREQUEST_H
#define MELODECK_QUEUEREQUEST_H

#include "fixedstr.h"
#include "shell/vector.h"

namespace melodeck {

enum queuesubcommand {
    QUEUE_INVALID,
    QUEUE_BUSY,
    QUEUE_CURPOS,
    QUEUE_LENGTH,
    QUEUE_GET,
};

/* A "queue" value split into sub-command, position and format.  The tokens
   point into text, so the record is used where it was parsed. */
struct queuerequest {
    fixedstr text;
    vector<const char *> tokens;
    queuesubcommand sub;
    int pos;            /* "get": the entry, 0 when not given */
    const char *format; /* "get": null for the default */
};

void parsequeuerequest(queuerequest &req, const char *value);

/* The answer of a sub-command into answer.  "length" and "get" read
   mpdqueue: the caller holds connlock and takes queuelock around this. */
void answerqueuerequest(const queuerequest &req, fixedstr &answer);

/* Whether the sub-command reads mpdqueue, so that queuelock is needed. */
inline bool queuerequestreadsqueue(const queuerequest &req)
{
    return req.sub == QUEUE_LENGTH || req.sub == QUEUE_GET;
}

}

#endif
