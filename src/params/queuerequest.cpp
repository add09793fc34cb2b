/*
 * Splits a "queue" value into a request record, then turns that record into an answer text.
 * Parsing touches no shared state; answering reads the connection and the cached queue, so the
 * caller's locks matter only there.
 */
#include "queuerequest.h"

#include "present/queuesong.h"
#include "shell/values/readint.h"
#include "shell/state.h"
#include "shell/stringformatter.h"
#include "tokenize.h"

#include <string.h>

namespace melodeck {

void parsequeuerequest(queuerequest &req, const char *value)
{
    fixedstrcopy(req.text, value);
    req.sub = QUEUE_INVALID;
    req.pos = 0;
    req.format = 0;
    // The defaults above must already be set, because a value without tokens leaves here as
    // QUEUE_INVALID.
    if (strtokenize(req.tokens, req.text, QUEUE_DELIMS) == 0) return;
    const char *sub = req.tokens[0];
    if (strcmp(sub, "busy") == 0)
        req.sub = QUEUE_BUSY;
    else if (strcmp(sub, "curpos") == 0)
        req.sub = QUEUE_CURPOS;
    else if (strcmp(sub, "length") == 0)
        req.sub = QUEUE_LENGTH;
    else if (strcmp(sub, "get") == 0)
        req.sub = QUEUE_GET;
    // Filled whatever the sub-command is, though only get uses them: tokens "get" and "5" give pos
    // 5 and a null format.
    if (req.tokens.length() > 1) req.pos = readint(req.tokens[1]);
    if (req.tokens.length() > 2) req.format = req.tokens[2];
}

void answerqueuerequest(const queuerequest &req, fixedstr &answer)
{
    switch (req.sub) {
    case QUEUE_INVALID:
        fixedstrcopy(answer, "error: invalid subcommand");
        break;
    case QUEUE_BUSY:
        stringformatter{answer}("%d", connection.queuebusy ? 1 : 0);
        break;
    case QUEUE_CURPOS:
        stringformatter{answer}("%d", connection.songpos);
        break;
    case QUEUE_LENGTH:
        stringformatter{answer}("%d", mpdqueue.length());
        break;
    case QUEUE_GET:
        mpdqueuegetsong(req.pos, answer, FIXEDSTR_SIZE, req.format);
        break;
    }
}

}
