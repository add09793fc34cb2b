/* melodeck: the plug-in's life from init to deinit */
#include "console.h"
#include "locks.h"
#include "params/params.h"
#include "state.h"
#include "worker/commandqueue.h"
#include "worker/connectioncut.h"
#include "worker/processthread.h"

#include <SDL/SDL_thread.h>
#include <string.h>

extern "C" {
__attribute__((visibility("default"))) melodeck::plugin __plugin;
}

namespace melodeck {

static const char PARAMETER_LIST[] =
    "connect disconnect play pause stop next prev seek queue xfade volp volm vol mute consume "
    "random repeat single cp cpfmt";

static int deinit();

static int canunload()
{
    return 1;
}

static const char *getparams()
{
    return PARAMETER_LIST;
}

/* Destroys whatever init created; safe on a partly built set and twice. */
static void cleanup()
{
    destroywakeup();
    SDL_mutex **locks[] = {&queuelock, &connlock, &cmdlock};
    for (SDL_mutex **lock : locks) {
        if (*lock) {
            SDL_DestroyMutex(*lock);
            *lock = 0;
        }
    }
    /* No other thread runs plug-in code any more: no lock needed. */
    while (!mpdcommands.empty()) delete mpdcommands.pop();
}

static plugin *initfailed(const char *text)
{
    conmsg(MSG_ERROR, "%s", text);
    cleanup();
    return 0;
}

static plugin *initplugin(pluginhost *host)
{
    plughost = host;
    processcommands = true;

    if (!createwakeup()) return initfailed("couldn't create condition");
    SDL_mutex **locks[] = {&cmdlock, &connlock, &queuelock};
    for (SDL_mutex **lock : locks) {
        *lock = SDL_CreateMutex();
        if (!*lock) return initfailed("couldn't create mutex");
    }
    processthread = SDL_CreateThread(mpdprocess, 0);
    if (!processthread) return initfailed("couldn't create thread");

    memset(&__plugin, 0, sizeof __plugin);
    strncpy(__plugin.name, PLUGIN_NAME, PLUGIN_NAME_SIZE - 1);
    __plugin.name[PLUGIN_NAME_SIZE - 1] = '\0';
    __plugin.apiversion = 17;
    __plugin.kind = 2;
    __plugin.hostversion = 0x20600;
    __plugin.build = 974;
    __plugin.init = ::init;
    __plugin.deinit = deinit;
    __plugin.canunload = canunload;
    __plugin.setparam = setparam;
    __plugin.getparam = getparam;
    __plugin.getparams = getparams;
    return &__plugin;
}

static int deinit()
{
    takelock(connlock);
    connection.connstate = MPDCONN_DISCONNECTING;
    droplock(connlock);

    takelock(cmdlock);
    processcommands = false;
    droplock(cmdlock);

    /* A read waiting on a silent or slow server would keep the game
       waiting here up to the time-out; cut under it, the read ends at once
       and the thread, seeing the run flag cleared, winds down quietly. */
    mpdcutconnection();

    signalprocessthread();
    SDL_WaitThread(processthread, 0);
    processthread = 0;
    cleanup();
    return 0;
}

}

extern "C" __attribute__((visibility("default"))) melodeck::plugin *init(melodeck::pluginhost *host)
{
    return melodeck::initplugin(host);
}
