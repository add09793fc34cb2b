/*
 * Keeps the list of pending commands, which owns them: addmpdcmdandsignal appends at the back,
 * mpdcmdtake hands out the front one, and its caller then has to delete it. addmpdcmdandsignal and
 * mpdstopping take cmdlock themselves, while the functions from mpdcmdtake on work on the list
 * without locking.
 */
#include "commandqueue.h"

#include "shell/locks.h"
#include "shell/state.h"

namespace melodeck {

void mpdcommand::create(int c, const char *text)
{
    code = c;
    fixedstrcopy(arg, text);
}

int addmpdcmdandsignal(mpdcommand *cmd)
{
    takelock(cmdlock);
    /* Folded into a pending one, it needs no wake-up of its own. */
    if (mpdcmdmerge(*cmd)) {
        droplock(cmdlock);
        delete cmd;
        return 1;
    }
    // Looked up under the same lock as the add, so that with the list full a first disconnect
    // still goes in and a second one returns 0.
    bool wayout = cmd->code == MPDCMD_DISCONNECT && !mpdcmdpending(MPDCMD_DISCONNECT);
    if (mpdcommands.length() >= MPDCMD_LIMIT && !wayout) {
        droplock(cmdlock);
        delete cmd;
        return 0;
    }
    mpdcommands.add(cmd);
    droplock(cmdlock);
    // Raised once cmdlock is free, so that the woken thread does not run into a lock still held
    // here.
    signalprocessthread();
    return 1;
}

void signalprocessthread()
{
    raisewakeup();
}

bool mpdstopping()
{
    takelock(cmdlock);
    bool stopping = !processcommands;
    droplock(cmdlock);
    return stopping;
}

mpdcommand *mpdcmdtake()
{
    if (mpdcommands.empty()) return 0;
    return mpdcommands.removefirst();
}

void mpdcmdappendrefresh()
{
    mpdcommand *cmd = new mpdcommand;
    cmd->create(MPDCMD_REFRESH, "");
    mpdcommands.add(cmd);
}

mpdcmdmask mpdcmddiscard(mpdcmdmask keep)
{
    mpdcmdmask found = 0;
    int kept = 0;
    for (int i = 0; i < mpdcommands.length(); i++) {
        if (keep & mpdcmdbit(mpdcommands[i]->code)) {
            found |= mpdcmdbit(mpdcommands[i]->code);
            kept++;
        }
    }
    if (kept == 0) {
        while (!mpdcommands.empty()) delete mpdcommands.pop();
        return 0;
    }
    /* Compact the kept ones to the front in order, deleting the others from
       the back so that the last one goes first. */
    int w = 0;
    // Swapping keeps each pointer in the list exactly once, so the pops below free each rejected
    // command once. With K1 and K2 to keep, A K1 B K2 becomes K1 A B K2, then K1 K2 B A, and w
    // ends at 2.
    for (int i = 0; i < mpdcommands.length(); i++) {
        mpdcommand *c = mpdcommands[i];
        if (keep & mpdcmdbit(c->code)) {
            mpdcommands[i] = mpdcommands[w];
            mpdcommands[w++] = c;
        }
    }
    while (mpdcommands.length() > w) delete mpdcommands.pop();
    return found;
}

bool mpdcmdpending(int code)
{
    for (int i = 0; i < mpdcommands.length(); i++)
        if (mpdcommands[i]->code == code) return true;
    return false;
}

bool mpdcmdkeeplastconnect()
{
    int last = -1;
    for (int i = 0; i < mpdcommands.length(); i++) {
        int code = mpdcommands[i]->code;
        if (code == MPDCMD_CONNECT) last = i;
        // Connect, disconnect, connect leaves last at 2; connect, disconnect leaves it at -1, and
        // nothing is kept.
        if (code == MPDCMD_DISCONNECT) last = -1;
    }
    // The pointer is taken before the list is emptied, since the index means nothing afterwards.
    mpdcommand *kept = last >= 0 ? mpdcommands[last] : 0;
    while (!mpdcommands.empty()) {
        mpdcommand *cmd = mpdcommands.pop();
        if (cmd != kept) delete cmd;
    }
    if (kept) mpdcommands.add(kept);
    return kept != 0;
}

}
