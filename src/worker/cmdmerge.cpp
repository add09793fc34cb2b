#include "commandqueue.h"

#include "shell/state.h"
#include "shell/stringformatter.h"
#include "shell/values/readint.h"
#include "shell/values/readseek.h"
#include "shell/values/readvalue.h"

#include <limits.h>

namespace melodeck {

namespace {

/* Steps folded into one request at most; the next one starts a command of
   its own, which takes the steps after it. */
enum { MERGE_MAXSKIP = 100 };

int clamp(long long n, int lo, int hi)
{
    return n < lo ? lo : n > hi ? hi : (int)n;
}

/* A volume command as the processing thread carries it out: the volume
   set, or moved by a step from the volume it has then, clamped each time
   to 0..100. */
struct volumechange {
    bool step;
    int amount; /* 0..100 set, -100..100 a step */
};

bool readvolume(const mpdcommand &cmd, volumechange &v)
{
    switch (cmd.code) {
    case MPDCMD_VOLP:
        v = {true, 5};
        return true;
    case MPDCMD_VOLM:
        v = {true, -5};
        return true;
    case MPDCMD_VOL:
        v.step = startswithsign(cmd.arg);
        v.amount = v.step ? clamp(readint(cmd.arg), -100, 100) : clamp(readint(cmd.arg), 0, 100);
        return true;
    }
    return false;
}

/* Two in a row give what the one does: a set takes the steps after it
   along, a set after anything wins, and steps of one direction add up
   (the clamp stops them where it would have stopped the first).  Steps of
   opposite directions do not, the clamp between them counting. */
bool mergevolume(mpdcommand &pending, const mpdcommand &cmd)
{
    volumechange was, now;
    if (!readvolume(pending, was) || !readvolume(cmd, now)) return false;
    if (!now.step)
        was = now;
    else if (!was.step)
        was.amount = clamp((long long)was.amount + now.amount, 0, 100);
    else if ((long long)was.amount * now.amount < 0)
        return false;
    else
        was.amount = clamp((long long)was.amount + now.amount, -100, 100);
    fixedstr arg;
    stringformatter{arg}(was.step ? "%+d" : "%d", was.amount);
    pending.create(MPDCMD_VOL, arg);
    return true;
}

/* A next or a prev counts the ones behind it. */
bool mergeskip(mpdcommand &pending, const mpdcommand &cmd)
{
    if (pending.code != cmd.code || (cmd.code != MPDCMD_NEXT && cmd.code != MPDCMD_PREV)) return false;
    int count = pending.arg[0] ? readint(pending.arg) : 1;
    if (count >= MERGE_MAXSKIP) return false;
    fixedstr arg;
    stringformatter{arg}("%d", count + 1);
    fixedstrcopy(pending.arg, arg);
    return true;
}

/* A seek to a place replaces the one before; one by seconds adds them to a
   time, or to seconds the same way.  Where a per cent lands depends on the
   song's length, and the start of the song stops steps back before a step
   on: those two stay apart. */
bool mergeseek(mpdcommand &pending, const mpdcommand &cmd)
{
    if (pending.code != MPDCMD_SEEK || cmd.code != MPDCMD_SEEK) return false;
    seekvalue was, now;
    if (!readseek(pending.arg, was) || !readseek(cmd.arg, now)) return false;
    if (now.kind != SEEK_BY) {
        fixedstrcopy(pending.arg, cmd.arg);
        return true;
    }
    if (was.kind == SEEK_PERCENT || (was.kind == SEEK_BY && (long long)was.amount * now.amount < 0)) return false;
    long long sum = (long long)was.amount + now.amount;
    fixedstr arg;
    if (was.kind == SEEK_BY) {
        stringformatter{arg}("%+d", clamp(sum, -INT_MAX, INT_MAX));
    } else {
        int second = clamp(sum, 0, INT_MAX);
        stringformatter{arg}("%d:%02d", second / 60, second % 60);
    }
    fixedstrcopy(pending.arg, arg);
    return true;
}

}

bool mpdcmdmerge(const mpdcommand &cmd)
{
    /* The refreshes between stand for no request of the player's: the
       state they read is read again after the merged command. */
    for (int i = mpdcommands.length() - 1; i >= 0; i--) {
        mpdcommand &pending = *mpdcommands[i];
        if (pending.code == MPDCMD_REFRESH) continue;
        return mergevolume(pending, cmd) || mergeskip(pending, cmd) || mergeseek(pending, cmd);
    }
    return false;
}

}
