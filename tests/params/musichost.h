/* The fixture of the tests that choose and browse the music: "queue"
 * sub-commands answered by the processing thread, whose lines are taken up
 * to a fence: a search queued right behind the request for a text that
 * nothing holds, whose "no songs found" line comes after everything the
 * request printed.  The search is in the cached queue ("find"), or, where
 * the list kept for "queue more" must stay as the request left it, in the
 * library ("add", which adds nothing). */
#ifndef MELODECK_TESTS_MUSICHOST_H
#define MELODECK_TESTS_MUSICHOST_H

#include "paramhost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace musictest {

using namespace paramtest;
using testsupport::consoleline;

constexpr char FENCE[] = "find #fence#";
constexpr char ADDFENCE[] = "add #fence#";
constexpr char FENCELINE[] = "melodeck: no songs found for #fence#";

/* Through conprintsafe as an error behind the name: the processing
   thread's error line. */
inline printed threaderror(const std::string &text)
{
    return {melodeck::MSG_ERROR, true, "melodeck: " + text};
}

inline std::vector<std::string> splitlines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

/* The lines of a numbered list from line first on: "N: TEXT". */
inline std::vector<printed> numberedlines(const std::vector<std::string> &texts, int first = 1)
{
    std::vector<printed> out;
    for (const std::string &text : texts) out.push_back(info(std::to_string(first++) + ": " + text));
    return out;
}

/* UTF-8 of the test library into the game's character set, for the texts
   used here (é alone). */
inline std::string tohost(std::string text)
{
    for (size_t i; (i = text.find("\xC3\xA9")) != std::string::npos;) text.replace(i, 2, "\xE9");
    return text;
}

class queueeditbase : public paramhost {
protected:
    using paramhost::paramhost;

    const char *fence = FENCE;

    /* "queue" with value, which setparam accepts silently; then what the
       processing thread printed for it. */
    std::vector<printed> run(const std::string &value)
    {
        size_t from = host.linecount();
        setoutcome r = set("queue", value);
        EXPECT_EQ(r.result, 1) << value;
        EXPECT_TRUE(r.lines.empty()) << value;
        return fenced(from);
    }

    /* The processing thread's lines from index from on, up to the fence,
       queued now. */
    std::vector<printed> fenced(size_t from)
    {
        EXPECT_EQ(host.setparam("queue", fence), 1);
        EXPECT_TRUE(host.waitline(FENCELINE, from)) << host.transcript();
        std::vector<printed> out;
        std::vector<consoleline> lines = host.lines();
        for (size_t i = from; i < lines.size() && lines[i].text != FENCELINE; i++)
            if (!lines[i].fromcall) out.push_back({lines[i].type, lines[i].safe, lines[i].text});
        return out;
    }

    /* The server's queue, as song URIs. */
    std::vector<std::string> files() { return splitlines(server.mpc({"-f", "%file%", "playlist"})); }

    /* The cached queue shows the server's length. */
    bool cached(size_t length) { return waitanswer("queue", "length", std::to_string(length)); }

    void stillconnected(size_t from)
    {
        EXPECT_EQ(answer("connect"), "1");
        EXPECT_FALSE(host.hasline("disconnected from mpd", from)) << host.transcript();
    }

    struct refusal {
        std::string value;
        std::string error; /* the thread's error line, behind the name */
    };

    /* Each "queue" value refused by the server, one after the other: its
       error line alone, the connection kept, and a volume change queued
       right behind it carried out (and the refresh after it). */
    void expectrefused(const std::vector<refusal> &refusals)
    {
        int volume = 50;
        for (const refusal &r : refusals) {
            SCOPED_TRACE(r.value);
            size_t from = host.linecount();
            EXPECT_EQ(set("queue", r.value).result, 1);
            volume += 5;
            EXPECT_EQ(set("vol", std::to_string(volume)).result, 1);
            EXPECT_EQ(fenced(from), std::vector<printed>{threaderror(r.error)}) << host.transcript();
            EXPECT_TRUE(waituntil([&] { return mpcvolume(server) == volume; }));
            EXPECT_TRUE(waitanswer("vol", "", std::to_string(volume)));
            stillconnected(from);
        }
    }
};

}

#endif
