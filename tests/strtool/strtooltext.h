/* What the strtool tests compare: a builder's text as a std::string, NUL
   bytes included. */
#ifndef MELODECK_TESTS_STRTOOLTEXT_H
#define MELODECK_TESTS_STRTOOLTEXT_H

#include <string>

#include "strtool.h"

inline std::string text(const mod::strtool &s)
{
    return s.length() ? std::string(s.buf, s.length()) : std::string();
}

/* A growable builder holding t. */
inline void fill(mod::strtool &s, const std::string &t)
{
    s.append(t.data(), (unsigned)t.size());
}

#endif
