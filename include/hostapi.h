/* melodeck: what the game client and the plug-in exchange.
 *
 * The host loads melodeck.so, calls init() with its callback record and
 * drives the plug-in through the descriptor it gets back.  The layout of
 * both records is fixed by the host and must not change. */
#ifndef MELODECK_HOSTAPI_H
#define MELODECK_HOSTAPI_H

#include <stddef.h>

namespace melodeck {

enum {
    MSG_INFO = 1,
    MSG_ERROR = 4,
};

enum { PLUGIN_NAME_SIZE = 260 };

typedef void (*hostword)();
typedef void (*hostprintfunc)(int type, const char *format, ...);

/* The host's callback record: a table of function words.  The plug-in calls
   the 2nd (conprint), the 3rd (conprintsafe) and the 12th (setresult). */
struct pluginhost {
    hostword word1;
    hostprintfunc conprint;     /* host thread only */
    hostprintfunc conprintsafe; /* either thread; must never wait for the host thread */
    hostword word4to11[8];
    void (*setresult)(const char *text);
};

struct plugin;
typedef plugin *(*plugininitfunc)(pluginhost *host);

/* The descriptor that init() hands to the host.  The numbers are the values
   the host expects from a plug-in of this kind and version. */
struct plugin {
    int reserved0;               /* 0 */
    int apiversion;              /* 17 */
    int kind;                    /* 2 */
    char name[PLUGIN_NAME_SIZE]; /* "melodeck", zero-filled */
    int hostversion;             /* 0x20600 */
    int build;                   /* 974 */
    int reserved1;
    int reserved2;
    plugininitfunc init;
    int (*deinit)();
    int (*canunload)();
    int (*setparam)(const char *name, const char *value);
    void (*getparam)(const char *name, const char *arg);
    const char *(*getparams)();
    int reserved3;
};

#if defined(__i386__)
/* The game is a 32-bit program: pin the layout it reads. */
static_assert(sizeof(void *) == 4 && sizeof(int) == 4, "32-bit ABI expected");
static_assert(offsetof(plugin, name) == 12, "descriptor layout");
static_assert(offsetof(plugin, hostversion) == 272, "descriptor layout");
static_assert(offsetof(plugin, build) == 276, "descriptor layout");
static_assert(offsetof(plugin, init) == 288, "descriptor layout");
static_assert(offsetof(plugin, deinit) == 292, "descriptor layout");
static_assert(offsetof(plugin, canunload) == 296, "descriptor layout");
static_assert(offsetof(plugin, setparam) == 300, "descriptor layout");
static_assert(offsetof(plugin, getparam) == 304, "descriptor layout");
static_assert(offsetof(plugin, getparams) == 308, "descriptor layout");
static_assert(offsetof(plugin, reserved3) == 312, "descriptor layout");
static_assert(sizeof(plugin) == 316, "descriptor layout");
static_assert(offsetof(pluginhost, conprint) == 4, "callback record layout");
static_assert(offsetof(pluginhost, conprintsafe) == 8, "callback record layout");
static_assert(offsetof(pluginhost, setresult) == 44, "callback record layout");
#endif
static_assert(offsetof(pluginhost, setresult) == 11 * sizeof(void *), "callback record layout");

}

/* The plain-named entry point the host looks up with dlsym. */
extern "C" melodeck::plugin *init(melodeck::pluginhost *host);

#endif
