/* melodeck-host: a console host standing in for the game.  It loads the
 * plug-in as the game does (dlopen, init with the callback record, the
 * descriptor checked) and drives it with requests typed at a prompt or
 * read from a script; see host/README.md. */
#include "connectwait.h"
#include "lineinput.h"
#include "output.h"
#include "requests.h"

#include <SDL/SDL.h>

#include <fstream>
#include <iostream>
#include <libgen.h>
#include <limits.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char USAGE[] =
    "usage: melodeck-host [--plugin PATH] [--init REQUESTS] [--colour|--plain] [SCRIPT|-]\n"
    "  --plugin PATH     the plug-in to load (default: melodeck.so of this build)\n"
    "  --init REQUESTS   requests run right after init, one per line; a connect\n"
    "                    among them ends before the first request is read\n"
    "  --colour, --plain console markup as terminal colours, or as plain text\n"
    "                    (default: colours when the output is a terminal)\n"
    "  SCRIPT            read the requests from this file, - for standard input;\n"
    "                    without it, a prompt when standard input is a terminal\n"
    "Type :help at the prompt for the requests.\n";

/* The plug-in of this build; beside the host when the build one is gone. */
std::string defaultplugin()
{
    // A readable build-tree plug-in wins. Otherwise the host looks in the directory of its own
    // executable, so the result does not depend on the working directory.
    if (access(MELODECK_HOST_DEFAULT_PLUGIN, R_OK) == 0) return MELODECK_HOST_DEFAULT_PLUGIN;
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for it. When the link
    // can't be read, the bare name goes to dlopen, which then searches the library paths because
    // it holds no slash.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "melodeck.so";
    self[n] = '\0';
    return std::string(dirname(self)) + "/melodeck.so";
}

// NO_COLOR counts by its presence alone, even when set to nothing. TERM is tested for null before
// strcmp reads it.
bool colourwanted()
{
    const char *term = getenv("TERM");
    return isatty(STDOUT_FILENO) && !getenv("NO_COLOR") && term && strcmp(term, "dumb") != 0;
}

}

int main(int argc, char **argv)
{
    session s;
    // The defaults are set before the options are read, so that --plugin, --colour and --plain can
    // override them, and the last one given wins.
    s.plugin.path = defaultplugin();
    s.colour = colourwanted();
    std::string first, script;
    bool havescript = false;

    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // An option that needs a value but comes last fails this test, falls through to the final
        // branch and ends with the usage text and status 2.
        if ((arg == "--plugin" || arg == "--init") && i + 1 < argc) {
            (arg == "--plugin" ? s.plugin.path : first) = argv[++i];
        } else if (arg == "--colour" || arg == "--color") {
            s.colour = true;
        } else if (arg == "--plain") {
            s.colour = false;
        } else if (arg == "--help" || arg == "-h") {
            fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--version") {
            const SDL_version *sdl = SDL_Linked_Version();
            printf("melodeck-host, SDL %d.%d.%d\n", sdl->major, sdl->minor, sdl->patch);
            return 0;
        } else if (!havescript && (arg == "-" || arg[0] != '-')) {
            script = arg;
            havescript = true;
        } else {
            fputs(USAGE, stderr);
            return 2;
        }
    }

    // The script is opened before the plug-in is loaded, so a wrong name ends the run with status
    // 2 before any plug-in code has run.
    std::ifstream file;
    if (havescript && script != "-") {
        file.open(script);
        if (!file) {
            fprintf(stderr, "melodeck-host: cannot read %s\n", script.c_str());
            return 2;
        }
    }

    std::string error;
    if (!loadplugin(s.plugin, error)) {
        fprintf(stderr, "melodeck-host: cannot load %s: %s\n", s.plugin.path.c_str(), error.c_str());
        return 1;
    }
    // The result is not tested: a failed init is already reported and noted in s.status, and the
    // requests still run, so that one of them can be :init.
    initplugin(s);

    std::istringstream firstrequests(first);
    bool goon = true;
    // A quit among these requests clears goon, which skips the main input but not the shutdown
    // below.
    for (std::string line; goon && std::getline(firstrequests, line);) goon = dorequest(s, line);
    if (goon) {
        waitconnectend(s);
        if (havescript)
            runscript(s, script == "-" ? std::cin : file);
        else if (isatty(STDIN_FILENO))
            runinteractive(s);
        else
            runscript(s, std::cin);
    }

    // The order matters: deinit calls into the plug-in's code, so it must come before dlclose.
    // Both calls do nothing when a request has already stopped or unloaded the plug-in.
    printwaiting(s);
    deinitplugin(s);
    unloadplugin(s.plugin);
    return s.status;
}
