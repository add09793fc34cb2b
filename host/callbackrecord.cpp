/*
 * Fills the record by position, so the order of the initialisers decides which word the plug-in
 * calls.
 */
#include "callbackrecord.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// The number is a template argument because a bare function pointer carries no data to tell the
// words apart.
template <int N> void unusedword()
{
    fprintf(stderr, "host: the plug-in called word %d of the callback record, which it must not\n", N);
    abort();
}

}

melodeck::pluginhost callbackrecord(melodeck::hostprintfunc conprint, melodeck::hostprintfunc conprintsafe,
                                    void (*setresult)(const char *text))
{
    melodeck::pluginhost record = {
        unusedword<1>,
        conprint,
        conprintsafe,
        {unusedword<4>, unusedword<5>, unusedword<6>, unusedword<7>, unusedword<8>, unusedword<9>,
         unusedword<10>, unusedword<11>},
        setresult,
    };
    return record;
}
