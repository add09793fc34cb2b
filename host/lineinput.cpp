#include "lineinput.h"

#include "console.h"
#include "output.h"
#include "requests.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string>
#include <unistd.h>

#ifdef MELODECK_HOST_READLINE
#include <readline/history.h>
#include <readline/readline.h>
#endif

namespace {

const char PROMPT[] = "melodeck> ";

/* Waits until the terminal or the plug-in has something; true for the
   terminal.  The plug-in's lines are printed here. */
bool waitinput(session &s)
{
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {linesreadyfd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return true;
        }
        if (fds[1].revents) printwaiting(s);
        if (fds[0].revents) return true;
    }
}

#ifdef MELODECK_HOST_READLINE

session *active;
bool quitting;

void online(char *line)
{
    if (!line) {
        fputc('\n', stdout);
        quitting = true;
        /* Removed here, or readline puts the prompt up once more. */
        rl_callback_handler_remove();
        return;
    }
    if (line[0]) add_history(line);
    /* The prompt is not on screen while a request runs. */
    setprintguard(nullptr, nullptr);
    if (!dorequest(*active, line)) {
        quitting = true;
        rl_callback_handler_remove();
    } else {
        setprintguard([] { rl_clear_visible_line(); }, [] { rl_forced_update_display(); });
    }
    free(line);
}

void readlineloop(session &s)
{
    active = &s;
    quitting = false;
    rl_callback_handler_install(PROMPT, online);
    setprintguard([] { rl_clear_visible_line(); }, [] { rl_forced_update_display(); });
    while (!quitting)
        if (waitinput(s)) rl_callback_read_char();
    setprintguard(nullptr, nullptr);
}

#else

/* Without line editing the terminal keeps the typed text; the plug-in's
   lines go on lines of their own and the prompt comes again after them. */
void plainloop(session &s)
{
    std::string pending;
    bool quitting = false;
    setprintguard([] { fputc('\n', stdout); }, [] {
        fputs(PROMPT, stdout);
        fflush(stdout);
    });
    fputs(PROMPT, stdout);
    fflush(stdout);
    while (!quitting) {
        if (!waitinput(s)) continue;
        char chunk[1024];
        ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fputc('\n', stdout);
            break;
        }
        pending.append(chunk, n);
        size_t end;
        while (!quitting && (end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            setprintguard(nullptr, nullptr);
            if (!dorequest(s, line)) quitting = true;
            setprintguard([] { fputc('\n', stdout); }, [] {
                fputs(PROMPT, stdout);
                fflush(stdout);
            });
            if (!quitting) {
                fputs(PROMPT, stdout);
                fflush(stdout);
            }
        }
    }
    setprintguard(nullptr, nullptr);
}

#endif

}

void runscript(session &s, std::istream &in)
{
    std::string line;
    while (std::getline(in, line))
        if (!dorequest(s, line)) return;
}

void runinteractive(session &s)
{
#ifdef MELODECK_HOST_READLINE
    readlineloop(s);
#else
    plainloop(s);
#endif
}
