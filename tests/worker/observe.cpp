/*
 * Answers each question by asking mpc again and picking the value out of its printed text; nothing
 * is kept between calls, so two answers may come from different moments. State, position, volume
 * and modes are cut from a status line found by how it starts, elapsed time and crossfade from a
 * line requested for them alone.
 */
#include "observe.h"

#include <stdlib.h>

#include <sstream>

namespace workertest {

namespace {

/* mpc prints a "[state] #pos/len elapsed/total (pct%)" line only while a
   song is playing or paused. */
std::string stateline(const testsupport::mpdserver &server)
{
    std::stringstream out(server.mpc({"status"}));
    std::string l;
    while (std::getline(out, l))
        if (!l.empty() && l[0] == '[') return l;
    return "";
}

/* "volume: 37%   repeat: off   random: on   single: off   consume: off" */
std::string modeline(const testsupport::mpdserver &server)
{
    std::stringstream out(server.mpc({"status"}));
    std::string l;
    while (std::getline(out, l))
        if (l.rfind("volume:", 0) == 0) return l;
    return "";
}

}

std::string playerstate(const testsupport::mpdserver &server)
{
    std::string l = stateline(server);
    if (l.rfind("[playing]", 0) == 0) return "playing";
    if (l.rfind("[paused]", 0) == 0) return "paused";
    // Also the result when no line starts with "[", since stateline then gives "".
    return "stopped";
}

int songposition(const testsupport::mpdserver &server)
{
    std::string l = stateline(server);
    size_t hash = l.find('#');
    if (hash == std::string::npos) return -1;
    // atoi stops at the slash and mpc counts from 1: "#2/5" gives 2, so position 1.
    return atoi(l.c_str() + hash + 1) - 1;
}

int elapsedseconds(const testsupport::mpdserver &server)
{
    std::string t = server.mpcline({"status", "%currenttime%"});
    size_t colon = t.find(':');
    if (colon == std::string::npos) return -1;
    // "3:05" gives 3 * 60 + 5 = 185.
    return atoi(t.c_str()) * 60 + atoi(t.c_str() + colon + 1);
}

int volume(const testsupport::mpdserver &server)
{
    std::string l = modeline(server);
    if (l.find("n/a") != std::string::npos) return -1;
    // Skips the 7 characters of "volume:"; atoi passes over blanks and stops at the percent sign.
    return atoi(l.c_str() + 7);
}

int crossfade(const testsupport::mpdserver &server)
{
    std::string l = server.mpcline({"crossfade"});
    size_t colon = l.find(':');
    return colon == std::string::npos ? -1 : atoi(l.c_str() + colon + 1);
}

std::string mode(const testsupport::mpdserver &server, const std::string &name)
{
    std::string l = modeline(server);
    size_t at = l.find(name + ":");
    if (at == std::string::npos) return "";
    // Extraction skips the blanks after the colon and ends at the next one, leaving just "on" or
    // "off".
    std::stringstream rest(l.substr(at + name.size() + 1));
    std::string value;
    rest >> value;
    return value;
}

}
