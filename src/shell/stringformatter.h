/* melodeck: printf into a fixedstr */
#ifndef MELODECK_STRINGFORMATTER_H
#define MELODECK_STRINGFORMATTER_H

#include "fixedstr.h"

namespace melodeck {

/* Formats into the caller's fixedstr, cut to 259 bytes and always
   terminated:  stringformatter{text}("%s: %d", name, n); */
struct stringformatter {
    char *buf;
    explicit stringformatter(fixedstr &dst) : buf(dst) {}
    void operator()(const char *format, ...) __attribute__((format(printf, 2, 3)));
};

}

#endif
