/*
 * Runs mpc against the server and picks single values out of the text it prints. Each call starts
 * mpc anew, so two calls in a row may see different moments of a playing server. Position and
 * state come from the bracketed status line, volume and modes from the "volume:" line, and the
 * rest from a one-line answer.
 */
#include "mpcview.h"

#include <stdlib.h>

#include <sstream>

namespace testsupport {

namespace {

/* mpc prints a "[state] #pos/len elapsed/total (pct%)" line only while a
   song is playing or paused. */
std::string stateline(const mpdserver &server)
{
    std::stringstream out(server.mpc({"status"}));
    std::string l;
    while (std::getline(out, l))
        if (!l.empty() && l[0] == '[') return l;
    return "";
}

}

std::string mpcmodeline(const mpdserver &server)
{
    std::stringstream out(server.mpc({"status"}));
    std::string l;
    while (std::getline(out, l))
        if (l.rfind("volume:", 0) == 0) return l;
    return "";
}

std::string mpcstate(const mpdserver &server)
{
    // With neither song line present, stateline is empty and the answer falls through to
    // "stopped".
    std::string l = stateline(server);
    if (l.rfind("[playing]", 0) == 0) return "playing";
    if (l.rfind("[paused]", 0) == 0) return "paused";
    return "stopped";
}

int mpcposition(const mpdserver &server)
{
    std::string l = stateline(server);
    // mpc counts from 1: "#2/5" is read as 2, atoi stopping at the slash, and gives 1.
    size_t hash = l.find('#');
    if (hash == std::string::npos) return -1;
    return atoi(l.c_str() + hash + 1) - 1;
}

int mpcelapsed(const mpdserver &server)
{
    std::string t = server.mpcline({"status", "%currenttime%"});
    size_t colon = t.find(':');
    if (colon == std::string::npos) return -1;
    // Minutes and seconds around the colon: "1:05" gives 1 * 60 + 5 = 65.
    return atoi(t.c_str()) * 60 + atoi(t.c_str() + colon + 1);
}

int mpcvolume(const mpdserver &server)
{
    std::string l = mpcmodeline(server);
    if (l.find("n/a") != std::string::npos) return -1;
    // 7 is the length of "volume:"; atoi skips the blanks and stops at the per cent sign.
    return atoi(l.c_str() + 7);
}

int mpcqueuelength(const mpdserver &server)
{
    /* from the status: mpc's listings ask for tag types as BPD cannot
       answer */
    return atoi(server.mpcline({"status", "%length%"}).c_str());
}

int mpccrossfade(const mpdserver &server)
{
    // Without a number, mpc prints the crossfade instead of setting it.
    std::string l = server.mpcline({"crossfade"});
    size_t colon = l.find(':');
    return colon == std::string::npos ? -1 : atoi(l.c_str() + colon + 1);
}

std::string mpcmode(const mpdserver &server, const std::string &name)
{
    std::string l = mpcmodeline(server);
    size_t at = l.find(name + ":");
    if (at == std::string::npos) return "";
    std::stringstream rest(l.substr(at + name.size() + 1));
    std::string value;
    // Reading a word skips the blanks before it and stops at those after, so "random: on   single:
    // off" gives "on".
    rest >> value;
    return value;
}

}
