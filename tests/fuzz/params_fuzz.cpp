/* setparam and getparam with arbitrary names and values, connected or not,
   in every player state.  Input: one byte of mode, then the name, a NUL,
   and the value (the rest). */
#include "fuzzstate.h"
#include "params/params.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    fuzzsetup();
    uint8_t mode = data[0];
    std::string rest((const char *)data + 1, size - 1);
    size_t cut = rest.find('\0');
    std::string name = rest.substr(0, cut);
    std::string value = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

    fuzzplayer(mode & 1, (mode >> 1) & 3);
    const char *n = mode & 8 ? 0 : name.c_str();
    const char *v = mode & 16 ? 0 : value.c_str();
    if (mode & 32)
        melodeck::getparam(n, v);
    else
        melodeck::setparam(n, v);
    fuzzdropcommands();
    return 0;
}
