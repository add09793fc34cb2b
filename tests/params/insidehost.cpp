/*
 * Points the plug-in's global host at a record whose print calls append to one list; setup and
 * teardown work on the same globals, so each setup needs its teardown before the next.
 */
#include "insidehost.h"

#include "shell/locks.h"
#include "shell/state.h"

#include <SDL/SDL_mutex.h>
#include <stdarg.h>
#include <stdio.h>

using namespace melodeck;

namespace insidetest {

std::vector<std::string> printedlines;

namespace {

void conprint(int, const char *format, ...)
{
    // Holds 1023 characters and the terminator; vsnprintf cuts a longer line there.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printedlines.push_back(text);
}

// Both print members share conprint, so the list keeps call order but not which one printed.
pluginhost record = {nullptr, conprint, conprint, {}, nullptr};

}

bool setupinside()
{
    for (SDL_mutex **lock : {&cmdlock, &connlock, &queuelock}) *lock = SDL_CreateMutex();
    plughost = &record;
    printedlines.clear();
    // On false the locks and plughost are already set.
    return createwakeup();
}

void teardowninside()
{
    while (!mpdcommands.empty()) delete mpdcommands.pop();
    connection.reset();
    connection.connstate = MPDCONN_DISCONNECTED;
    connection.verbose = 0;
    connection.reconnect = 0;
    destroywakeup();
    for (SDL_mutex **lock : {&cmdlock, &connlock, &queuelock}) {
        SDL_DestroyMutex(*lock);
        *lock = 0;
    }
    plughost = 0;
}

}
