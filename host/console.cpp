/*
 * Callbacks format each line, queue it under the lock and write a byte to a pipe, which wakes a
 * host polling the read end. The host then takes the whole queue in one swap. Results travel
 * separately, as one text and a flag under the same lock. consolerecord must run first, since it
 * creates the pipe.
 */
#include "console.h"
#include "callbackrecord.h"
#include "vformat.h"

#include <fcntl.h>
#include <mutex>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

std::mutex queuelock;
std::vector<consoleline> queued;
bool answered;
std::string answer;
int readypipe[2] = {-1, -1};

void handover(int type, const char *format, va_list args)
{
    // Formatted before the lock is taken, so the lock is held only for the append.
    consoleline line{type, vformat(format, args)};
    {
        std::lock_guard<std::mutex> hold(queuelock);
        queued.push_back(std::move(line));
    }
    /* Non-blocking: when the pipe is full a wake-up is waiting anyway. */
    ssize_t ignored = write(readypipe[1], "", 1);
    (void)ignored;
}

void conprint(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    handover(type, format, args);
    va_end(args);
}

void conprintsafe(int type, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    handover(type, format, args);
    va_end(args);
}

void setresult(const char *text)
{
    std::lock_guard<std::mutex> hold(queuelock);
    answered = true;
    answer = text ? text : "";
}

melodeck::pluginhost record = callbackrecord(conprint, conprintsafe, setresult);

}

melodeck::pluginhost *consolerecord()
{
    if (readypipe[0] < 0) {
        if (pipe2(readypipe, O_NONBLOCK | O_CLOEXEC) != 0) {
            perror("melodeck-host: pipe");
            exit(1);
        }
    }
    return &record;
}

std::vector<consoleline> takelines()
{
    char drain[256];
    // Drained before the queue is taken: a line arriving in between leaves at worst a spare
    // wake-up, whereas the reverse order could lose one.
    while (read(readypipe[0], drain, sizeof drain) > 0) {
    }
    std::vector<consoleline> lines;
    std::lock_guard<std::mutex> hold(queuelock);
    lines.swap(queued);
    return lines;
}

int linesreadyfd()
{
    return readypipe[0];
}

bool takeresult(std::string &text)
{
    std::lock_guard<std::mutex> hold(queuelock);
    bool was = answered;
    text.swap(answer);
    answer.clear();
    answered = false;
    return was;
}
