/*
 * Reads answers line by line from the connection's socket through one buffer, while requests go
 * out through libmpdclient's asynchronous layer. Bytes between head and tail are received but not
 * yet handed out; every reader here goes through awaitline, which refills them. Lines are handed
 * out in place, so a caller must be done with one before asking for the next.
 */
#include "rawlines.h"

#include "worker/asyncio.h"
#include "worker/heldrefusal.h"
#include "recvlisting.h"

#include <errno.h>
#include <mpd/async.h>
#include <mpd/client.h>
#include <string.h>
#include <sys/socket.h>

namespace melodeck {

void mpdrawlinesopen(mpdrawlines &r, mpd_connection *conn)
{
    r.conn = conn;
    r.fd = mpd_connection_get_fd(conn);
    r.buf = new char[RAWLINES_BUFFER];
    r.head = r.tail = 0;
    r.refused = false;
    r.code = 0;
}

void mpdrawlinesclose(mpdrawlines &r)
{
    delete[] r.buf;
    r.buf = 0;
}

bool mpdrawsend(mpdrawlines &r, const char *command, const char *a, const char *b)
{
    mpd_async *async = mpd_connection_get_async(r.conn);
    return mpd_async_send_command(async, command, a, b, (const char *)0) &&
           mpd_async_io(async, MPD_ASYNC_EVENT_WRITE);
}

/* Until a whole line is buffered: its newline, or null as for
   mpdrawline. */
static char *awaitline(mpdrawlines &r)
{
    mpd_async *async = mpd_connection_get_async(r.conn);
    for (;;) {
        if (char *nl = (char *)memchr(r.buf + r.head, '\n', r.tail - r.head)) return nl;
        // Unread bytes move to the front before the room check, so a full buffer below means a
        // single line filled all of it without a newline. This move is also what invalidates lines
        // handed out earlier.
        if (r.head > 0) {
            memmove(r.buf, r.buf + r.head, r.tail - r.head);
            r.tail -= r.head;
            r.head = 0;
        }
        if (r.tail == RAWLINES_BUFFER) {
            mpdasyncfail("Response line too large");
            return 0;
        }
        /* the time-out counted afresh at each wait: without a byte for
           that long, as libmpdclient counts it */
        mpdasyncwaited waited = mpdasyncawait(async, mpdasyncnow());
        if (waited == ASYNC_FAILED) return 0;
        // Only request bytes went out, so there is nothing to receive yet.
        if (waited == ASYNC_WRITTEN) continue;
        ssize_t n = recv(r.fd, r.buf + r.tail, RAWLINES_BUFFER - r.tail, 0);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            mpdasyncfail(n == 0 ? "Connection closed by the server" : strerror(errno));
            return 0;
        }
        r.tail += (unsigned)n;
        mpdpushack(r.conn);
    }
}

char *mpdrawline(mpdrawlines &r)
{
    r.refused = false;
    char *nl = awaitline(r);
    if (!nl) return 0;
    *nl = '\0';
    char *line = r.buf + r.head;
    r.head = (unsigned)(nl + 1 - r.buf);
    // The tests stop at the first mismatch, so a line shorter than four characters is not read
    // past its null.
    if (line[0] != 'A' || line[1] != 'C' || line[2] != 'K' || line[3] != ' ') return line;
    // "ACK [50@0] {playlistinfo} No such song" holds "No such song" and gives code 50; without "}
    // " everything after "ACK " is held.
    const char *text = strstr(line, "} ");
    mpdholdrefusaltext(text ? text + 2 : line + 4);
    r.refused = true;
    r.code = 0;
    // The bound ends the loop at six digits at most, before an int could overflow.
    if (line[4] == '[')
        for (const char *p = line + 5; *p >= '0' && *p <= '9' && r.code < 100000; p++) r.code = r.code * 10 + (*p - '0');
    return 0;
}

bool mpdrawpair(char *line, const char *&value)
{
    char *colon = strchr(line, ':');
    if (!colon || colon[1] != ' ') return false;
    *colon = '\0';
    value = colon + 2;
    return true;
}

unsigned mpdrawahead(mpdrawlines &r, const char *&bytes)
{
    // The newline stays in place and counts, so a waiting line never yields 0.
    if (!awaitline(r)) return 0;
    bytes = r.buf + r.head;
    return r.tail - r.head;
}

bool mpdrawskip(mpdrawlines &r)
{
    while (char *line = mpdrawline(r))
        if (mpdrawisok(line)) return true;
    // An error line also ends an answer, leaving the next one readable; any other null means the
    // reading broke.
    return r.refused;
}

bool mpdrawdropinflight(mpdrawlines &r, int inflight)
{
    bool whole = true;
    for (; inflight > 0 && whole; inflight--) whole = mpdrawskip(r);
    // Forgotten after the loop, since each skipped answer may be a refusal that mpdrawline holds
    // anew.
    mpdforgetrefusal();
    return whole;
}

}
