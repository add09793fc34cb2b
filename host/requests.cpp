/*
 * Turns one line of text into a call on the plug-in or a command of the host. dorequest cleans the
 * line and picks the handler by its first character; the handlers that call the plug-in first ask
 * running, which goes by s.plugin.descriptor. That pointer is set by initplugin only after the
 * descriptor passed its check, and cleared by deinitplugin. Failures to load, to init or to see an
 * awaited line set s.status to 1 but don't stop the requests; only a quit returns false.
 */
#include "requests.h"

#include "console.h"
#include "markup.h"
#include "output.h"

#include <stdlib.h>

namespace {

const char HELP[] =
    "requests, one per line:\n"
    "  name value...    set a parameter or give a command: setparam(name, value)\n"
    "  ?name arg...     query a value: getparam(name, arg), answer shown as '= answer'\n"
    "  !name value...   setparam for a name beginning with : ? ! or #\n"
    "  :params          the parameter list (getparams)\n"
    "  :canunload       canunload()\n"
    "  :init  :deinit   init again after a deinit, deinit now\n"
    "  :unload  :load [PATH]  deinit and dlclose; dlopen (again) and init\n"
    "  :sleep MS        let the processing thread work for MS milliseconds\n"
    "  :wait [TEXT]     wait (20 s at most) for a console line containing TEXT\n"
    "  :help  :quit     this text; leave (also help, quit, exit; Ctrl-D)";

/* Split at the first blank: the word, and the rest after that blank. */
void split(const std::string &line, std::string &word, std::string &rest)
{
    // Only the first space splits, so further ones stay in the rest: "a  b" gives "a" and " b".
    // Without a space, substr takes the whole line as the word.
    size_t blank = line.find(' ');
    word = line.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// Guards every use of the descriptor by a request and tells the user which step is lacking: init
// when a handle is there, load when not.
bool running(session &s)
{
    if (s.plugin.descriptor) return true;
    printnote(s, s.plugin.handle ? "the plug-in is not running (:init starts it)"
                                 : "no plug-in loaded (:load loads one)");
    return false;
}

void setparam(session &s, const std::string &line)
{
    if (!running(s)) return;
    std::string name, value;
    split(line, name, value);
    int done = s.plugin.descriptor->setparam(name.c_str(), value.c_str());
    /* Noted before the waiting lines are printed: the connect's own line
       may already be among them. */
    if (done && name == "connect") s.connecting = true;
    printwaiting(s);
    if (!done) printnote(s, "refused");
}

void getparam(session &s, const std::string &line)
{
    if (!running(s)) return;
    std::string name, arg, answer;
    split(line, name, arg);
    // Takes away an answer left from an earlier call, so that the check after the query sees only
    // what this query set.
    takeresult(answer);
    s.plugin.descriptor->getparam(name.c_str(), arg.c_str());
    // Lines printed by the plug-in during the query come out ahead of its answer.
    printwaiting(s);
    if (takeresult(answer))
        printanswer(s, answer);
    else
        printnote(s, "no answer");
}

// Searches the lines since the last :wait, so one that came before this request counts as well. An
// empty text matches the first line there is, but still needs one.
bool waitforline(session &s, const std::string &text)
{
    auto found = [&] {
        for (const std::string &line : s.seen)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    bool ok = printfor(s, WAIT_DEADLINE_MS, found);
    // Cleared on success and on failure, so the next :wait needs newer lines. This also drops
    // lines that came after the match in the same batch.
    s.seen.clear();
    if (!ok) {
        printnote(s, "no line with \"" + text + "\" came within " + std::to_string(WAIT_DEADLINE_MS / 1000) + " s");
        s.status = 1;
    }
    return ok;
}

void load(session &s, const std::string &path)
{
    if (s.plugin.handle) {
        printnote(s, "already loaded (:unload first)");
        return;
    }
    // Stored before the attempt, so a path that fails is also what a later :load without an
    // argument tries.
    if (!path.empty()) s.plugin.path = path;
    std::string error;
    if (!loadplugin(s.plugin, error)) {
        printnote(s, "cannot load " + s.plugin.path + ": " + error);
        s.status = 1;
        return;
    }
    initplugin(s);
}

void unload(session &s)
{
    if (!s.plugin.handle) {
        printnote(s, "no plug-in loaded");
        return;
    }
    // deinit has to finish before dlclose, since it waits for the plug-in's thread, whose code
    // would otherwise be unmapped while running.
    deinitplugin(s);
    unloadplugin(s.plugin);
    printnote(s, "unloaded " + s.plugin.path);
}

/* The host's own commands; false for :quit. */
bool hostcommand(session &s, const std::string &line)
{
    std::string command, arg;
    split(line, command, arg);
    if (command == ":quit" || command == ":q" || command == ":exit") return false;
    if (command == ":help") {
        printnote(s, HELP);
    } else if (command == ":params") {
        if (running(s)) printanswer(s, s.plugin.descriptor->getparams());
    } else if (command == ":canunload") {
        if (running(s)) printanswer(s, std::to_string(s.plugin.descriptor->canunload()));
    } else if (command == ":init") {
        if (!s.plugin.handle)
            printnote(s, "no plug-in loaded (:load loads one)");
        else if (s.plugin.descriptor)
            printnote(s, "already running (:deinit first)");
        else
            initplugin(s);
    } else if (command == ":deinit") {
        if (running(s)) printanswer(s, std::to_string(deinitplugin(s)));
    } else if (command == ":load") {
        load(s, arg);
    } else if (command == ":unload") {
        unload(s);
    } else if (command == ":sleep") {
        char *end;
        long ms = strtol(arg.c_str(), &end, 10);
        // strtol gives 0 for an empty text, hence the separate test. *end catches anything after
        // the number, so "12x" is refused.
        if (arg.empty() || *end || ms < 0)
            printnote(s, ":sleep takes a number of milliseconds");
        else
            printfor(s, (int)ms, [] { return false; });
    } else if (command == ":wait") {
        waitforline(s, arg);
    } else {
        printnote(s, "unknown host command " + command + " (:help lists them)");
    }
    return true;
}

}

// Needs a loaded plug-in that is not running: s.plugin.init is called without a test.
bool initplugin(session &s)
{
    melodeck::plugin *d = s.plugin.init(consolerecord());
    // Printed before the result is looked at, so that the plug-in's own messages come ahead of the
    // host's note on a failure.
    printwaiting(s);
    if (!d) {
        printnote(s, "init failed (:init tries again)");
        s.status = 1;
        return false;
    }
    std::string problem = descriptorproblem(d);
    if (!problem.empty()) {
        printnote(s, "descriptor refused: " + problem);
        // init has succeeded by now, so the plug-in is shut down again. The test is needed because
        // deinit may be the very function that is missing. The descriptor is not stored, so
        // running still reports the plug-in as stopped.
        if (d->deinit) d->deinit();
        printwaiting(s);
        s.status = 1;
        return false;
    }
    s.plugin.descriptor = d;
    return true;
}

int deinitplugin(session &s)
{
    if (!s.plugin.descriptor) return 0;
    int result = s.plugin.descriptor->deinit();
    // Cleared at once, so that a second call returns 0 and doesn't reach deinit again.
    s.plugin.descriptor = nullptr;
    printwaiting(s);
    /* deinit waited for the thread, and so for any connect. */
    s.connecting = false;
    return result;
}

bool dorequest(session &s, const std::string &typed)
{
    std::string line = typedtohost(typed);
    // Scripts with CRLF line ends leave a carriage return, which would otherwise become part of
    // the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // A blank line ends here, so line[0] below always exists. Blanks at the end are kept as part
    // of the value.
    if (start == std::string::npos) return true;
    line.erase(0, start);

    // Prints what came in before this request, so that it stands ahead of the request's own
    // output.
    printwaiting(s);
    bool goon = true;
    // The bare words match only as the whole line: "help x" goes on to setparam. The marks ? and !
    // are cut off first, so "!:x 1" sets the parameter ":x" to "1".
    if (line[0] == '#')
        ;
    else if (line == "help")
        printnote(s, HELP);
    else if (line == "quit" || line == "exit")
        goon = false;
    else if (line[0] == ':')
        goon = hostcommand(s, line);
    else if (line[0] == '?')
        getparam(s, line.substr(1));
    else if (line[0] == '!')
        setparam(s, line.substr(1));
    else
        setparam(s, line);
    printwaiting(s);
    return goon;
}
