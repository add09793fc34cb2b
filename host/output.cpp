/*
 * Writes everything to stdout between two optional hooks, which let a prompt step aside and come
 * back. Plug-in lines are fetched in batches by printwaiting, which also keeps their plain text in
 * s.seen and clears s.connecting when a line ends a connect. printfor repeats that until a
 * condition or a deadline is met, so its condition can look at the session state those batches
 * change.
 */
#include "output.h"

#include "connectwait.h"
#include "console.h"
#include "markup.h"

#include <chrono>
#include <poll.h>
#include <stdio.h>

namespace {

void (*guardbefore)() = nullptr;
void (*guardafter)() = nullptr;

void putraw(const std::string &line)
{
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
}

void put(const std::string &line)
{
    if (guardbefore) guardbefore();
    putraw(line);
    // Flushed before the second hook runs, so that the line is out before the prompt is drawn
    // again.
    fflush(stdout);
    if (guardafter) guardafter();
}

std::string tag(const session &s, int type)
{
    std::string name = type == melodeck::MSG_INFO    ? "info"
                       : type == melodeck::MSG_ERROR ? "error"
                                                     : "type " + std::to_string(type);
    if (!s.colour) return name + ": ";
    const char *colour = markupcolour(type == melodeck::MSG_ERROR ? 3 : type == melodeck::MSG_INFO ? 8 : 4);
    return std::string("\033[") + colour + "m" + name + ":\033[0m ";
}

}

bool printwaiting(session &s)
{
    std::vector<consoleline> lines = takelines();
    if (lines.empty()) return false;
    // The hooks run once for the whole batch, and not at all when it is empty, so an idle check
    // leaves the prompt alone.
    if (guardbefore) guardbefore();
    for (const consoleline &line : lines) {
        putraw(tag(s, line.type) + rendermarkup(line.text, s.colour));
        // Stored without colour codes, so that searches in s.seen give the same result with
        // colours on or off.
        s.seen.push_back(rendermarkup(line.text, false));
        if (endsconnect(s.seen.back())) s.connecting = false;
    }
    fflush(stdout);
    if (guardafter) guardafter();
    return true;
}

void printanswer(session &s, const std::string &answer)
{
    put("= " + rendermarkup(answer, s.colour));
}

void printnote(session &s, const std::string &note)
{
    (void)s;
    put("host: " + note);
}

bool printfor(session &s, int ms, const std::function<bool()> &done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Lines already waiting are printed first, so that done() can see them at its first check.
    printwaiting(s);
    for (;;) {
        // Tested before the time, so done() is asked at least once even when ms is 0.
        if (done()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready = {linesreadyfd(), POLLIN, 0};
        // A poll that fails, for instance on a signal, just goes round again with the time that is
        // left.
        if (poll(&ready, 1, (int)left.count()) > 0) printwaiting(s);
    }
}

void setprintguard(void (*before)(), void (*after)())
{
    guardbefore = before;
    guardafter = after;
}
