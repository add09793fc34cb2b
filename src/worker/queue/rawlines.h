/* melodeck: answer lines read straight from the connection's socket
   (processing thread) */
#ifndef MELODECK_RAWLINES_H
#define MELODECK_RAWLINES_H

struct mpd_connection;

namespace melodeck {

/* A change list of a long queue is 200,000 short lines, and libmpdclient
   takes them in 4 KB at a time and parses each into a pair: more time than
   the server needs to write them.  Requests sent through libmpdclient's
   asynchronous layer and their answers read here leave the connection as
   it was: its input holds nothing when they start (every answer before was
   read to its end, and the server sends nothing unasked outside idle
   mode), and these read exactly the answers asked for. */
struct mpdrawlines {
    mpd_connection *conn;
    int fd;
    char *buf; /* RAWLINES_BUFFER bytes */
    unsigned head, tail;
    bool refused; /* the last null of mpdrawline was an error line */
    int code;     /* its error code ("ACK [CODE@N]"), 0 when it has none */
};

enum { RAWLINES_BUFFER = 1 << 16 };

void mpdrawlinesopen(mpdrawlines &r, mpd_connection *conn);
void mpdrawlinesclose(mpdrawlines &r);

/* A request through the asynchronous layer, written out as the socket
   takes it (also while lines are awaited). */
bool mpdrawsend(mpdrawlines &r, const char *command, const char *a, const char *b);

/* The next line, without its newline, valid until the next call; null
   when the connection broke or was cut (deinit), the time-out passed
   without a byte, or a line outgrew the buffer, each said for the
   thread's error line as libmpdclient says it (asyncio.h).  An error line
   ("ACK [CODE@N] {COMMAND} TEXT") is given as null, its text held for the
   thread's error line (heldrefusal.h), which the connection's own error
   state never sees, and its code in refused and code. */
char *mpdrawline(mpdrawlines &r);

/* Waits for the next line as mpdrawline does, without taking it: the
   bytes buffered from it on, which hold that whole line, or 0 where
   mpdrawline would give null. */
unsigned mpdrawahead(mpdrawlines &r, const char *&bytes);

/* Whether line is an answer's closing "OK".  The change list's 200,000
   lines are told apart by their first bytes: a call to strcmp per line
   and name cost more than all the rest of the reading together. */
inline bool mpdrawisok(const char *line)
{
    return line[0] == 'O' && line[1] == 'K' && line[2] == '\0';
}

/* A "NAME: VALUE" line split in place at its colon; false for any other
   line. */
bool mpdrawpair(char *line, const char *&value);

/* The rest of one answer read and let go, to its OK or error line: false
   when the connection broke. */
bool mpdrawskip(mpdrawlines &r);

/* The early end of requests kept in flight (the reload's ranges, the
   fetch's runs, the change list's windows), once an answer ended them (a
   song gone, a refusal): the inflight answers still to come read and let
   go, and the refusal that ended them dropped, so that the connection
   takes requests again.  False when the connection broke. */
bool mpdrawdropinflight(mpdrawlines &r, int inflight);

}

#endif
