/* melodeck: range requests kept ahead of the answer being read
   (processing thread) */
#ifndef MELODECK_PIPELINE_H
#define MELODECK_PIPELINE_H

struct mpd_connection;

namespace melodeck {

/* Requests in flight at once: the one whose answer is read and those
   asked for behind it, which the server answers meanwhile.  mpd writes an
   answer out only once the request is done, so with one request at a time
   its work and the plug-in's reading never overlap. */
enum { PIPELINE_DEPTH = 3 };

/* A run of requests "COMMAND [ARGUMENT] START:END" over the positions 0 to
   length, step positions each, kept PIPELINE_DEPTH in flight.

   libmpdclient accepts a request only once the last answer is read, so the
   requests ahead go out through its asynchronous layer, and each later
   request sent through the connection lets it receive, in order, the
   answer to the oldest one still unread: every answer is pairs and OK (or
   an error), whichever request it belongs to, and the caller knows which
   range comes.  Once the ranges run out, a "ping" stands in for each
   request still owed; their answers, OK, are read at the end from the
   asynchronous layer, and the connection is as if the requests had gone
   one by one. */
struct mpdpipeline {
    mpd_connection *conn;
    const char *command;
    const char *argument; /* before the range, or null */
    unsigned length;
    unsigned step;
    unsigned sent;  /* the ranges asked for: the first sent positions */
    unsigned pings; /* answers owed to the stand-ins, after every range's */
};

/* The first requests: the connection receives the first range's answer
   next.  false for a broken connection. */
bool mpdpipelinestart(mpdpipeline &p);

/* After an answer read whole (its OK), while another is to come: the
   request that lets the connection read the next one. */
bool mpdpipelinenext(mpdpipeline &p);

/* After an answer that ended the run early, at position read: the answers
   still owed to the ranges asked for behind it are read and let go (songs,
   OK, or a refusal, of a range that the queue no longer reaches or of a
   server that refuses ranges, whose error is cleared).  false when one of
   them failed otherwise. */
bool mpdpipelineskip(mpdpipeline &p, unsigned read);

/* The stand-ins' answers, once every range's is read: false when the
   connection broke. */
bool mpdpipelinefinish(mpdpipeline &p);

}

#endif
