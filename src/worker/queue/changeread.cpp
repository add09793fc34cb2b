#include "changeread.h"

#include "worker/asyncio.h"
#include "worker/commandqueue.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

namespace {

/* A position or an id: up to ten decimal digits from p on, before end,
   that fit an unsigned (atoi, which takes anything, costs more than the
   rest of a change together); p is left past them.  False when there is
   no digit or the value is past 32 bits. */
bool readdigits(const char *&p, const char *end, unsigned &n)
{
    unsigned long long v = 0;
    const char *first = p;
    for (; p < end && *p >= '0' && *p <= '9' && p - first < 10; p++) v = v * 10 + (unsigned)(*p - '0');
    n = (unsigned)v;
    return p > first && v <= 0xFFFFFFFFull;
}

/* The same of a whole value. */
bool readnumber(const char *text, unsigned &n)
{
    const char *p = text;
    return readdigits(p, text + strlen(text), n) && !*p;
}

/* Whether line begins with prefix, a name and its ": "; value then
   follows it.  Compared byte by byte where the compiler sees both: the
   change list's lines are too short for strcmp's call to pay. */
template <size_t N> bool named(const char *line, const char (&prefix)[N], const char *&value)
{
    for (size_t i = 0; i + 1 < N; i++)
        if (line[i] != prefix[i]) return false;
    value = line + N - 1;
    return true;
}

/* The same of a value ended by a newline before end, which p is left
   past; false (p anywhere) for anything else. */
bool scannumber(const char *&p, const char *end, unsigned &n)
{
    if (!readdigits(p, end, n) || p == end || *p != '\n') return false;
    p++;
    return true;
}

/* A change as mpd writes it, "cpos: N" and "Id: M", whole in the buffer:
   read in one pass over it and taken; false, nothing taken, for anything
   else (another line, a pair cut by the buffer's end), which the reading
   line by line then takes. */
bool scanchange(mpdrawlines &r, unsigned &pos, unsigned &id)
{
    const char *p = r.buf + r.head, *end = r.buf + r.tail;
    static const char cpos[] = "cpos: ", idname[] = "Id: ";
    if (end - p < (long)(sizeof cpos + sizeof idname) || memcmp(p, cpos, sizeof cpos - 1) != 0) return false;
    p += sizeof cpos - 1;
    unsigned at, of;
    if (!scannumber(p, end, at) || end - p < (long)sizeof idname || memcmp(p, idname, sizeof idname - 1) != 0)
        return false;
    p += sizeof idname - 1;
    if (!scannumber(p, end, of)) return false;
    r.head = (unsigned)(p - r.buf);
    r.refused = false;
    pos = at;
    id = of;
    return true;
}

/* A broken change list, said why for the thread's error line. */
changeread malformed(const char *why)
{
    mpdasyncfail(why);
    return CHANGE_BROKEN;
}

}

const char *misplaced(unsigned pos, unsigned next, unsigned end, unsigned length)
{
    if (pos >= length) return "a change list past the queue's end";
    if (pos < next) return "a change list out of order";
    if (pos >= end) return "a change list outside the range asked for";
    return 0;
}

changeread recvchange(mpdrawlines &r, unsigned &pos, unsigned &id)
{
    if (scanchange(r, pos, id)) return CHANGE_NEXT;
    bool haspos = false;
    while (char *line = mpdrawline(r)) {
        const char *value;
        if (named(line, "cpos: ", value)) {
            if (haspos) return malformed("a change list's position without its id");
            if (!readnumber(value, pos)) return malformed("a malformed position in a change list");
            haspos = true;
        } else if (named(line, "Id: ", value)) {
            if (!haspos) return malformed("a change list's id without its position");
            return readnumber(value, id) ? CHANGE_NEXT : malformed("a malformed id in a change list");
        } else if (mpdrawisok(line)) {
            return haspos ? malformed("a change list's position without its id") : CHANGE_END;
        } else if (!mpdrawpair(line, value)) {
            return malformed("Failed to parse MPD response");
        }
    }
    /* the connection's end, or a refusal: mpdrawline said which */
    return CHANGE_BROKEN;
}

changeread recvsongs(mpdrawlines &r, unsigned &next, unsigned end, unsigned &changes, unsigned length,
                     mpdentrydraft &draft, changebuild &b)
{
    bool insong = false, haspos = false, hasid = false;
    unsigned pos = 0;
    for (;;) {
        char *line = mpdrawline(r);
        if (!line) return CHANGE_BROKEN;
        bool ok = mpdrawisok(line);
        const char *value = 0;
        if (!ok && !mpdrawpair(line, value)) return malformed("Failed to parse MPD response");
        if (ok || strcmp(line, "file") == 0) {
            if (insong) {
                if (!haspos) return malformed("a change list's song without its position");
                if (!hasid) return malformed("a change list's song without its id");
                if (const char *why = misplaced(pos, next, end, length)) return malformed(why);
                /* in order within the length: never more than it */
                ++changes;
                if (changes % ACK_CHANGES == 0 && mpdstopping()) return CHANGE_END;
                next = pos + 1;
                placelisted(b, pos);
                mpdentry *entry = mpddraftfinish(draft);
                if (b.holed) {
                    mpdentryfree(entry);
                } else {
                    b.fresh.add(entry);
                    b.freshids.add(entry->id);
                    b.origin.add(0);
                }
            }
            if (ok) return CHANGE_END;
            mpddraftbegin(draft);
            insong = true;
            haspos = hasid = false;
        }
        if (!insong) continue;
        const mpd_pair pair = {line, value};
        if (strcmp(line, "Pos") == 0)
            haspos = readnumber(pair.value, pos);
        else if (strcmp(line, "Id") == 0)
            hasid = true;
        mpddraftfeed(draft, &pair);
    }
}

}
