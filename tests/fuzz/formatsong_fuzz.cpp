/* mpdformatsong with arbitrary formats and buffer sizes, for the current
   song and a queue entry.  Input: one byte of size, one of mode, then the
   format. */
#include "fuzzstate.h"
#include "present/formatsong.h"
#include "shell/state.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    fuzzsetup();
    int bufsize = data[0];
    uint8_t mode = data[1];
    std::string format((const char *)data + 2, size - 2);
    fuzzplayer(true, mode & 3);

    /* A guard byte behind the buffer must survive. */
    std::vector<char> buf(bufsize + 1, '\x55');
    if (mode & 4)
        melodeck::mpdformatentry(melodeck::mpdqueue[0], buf.data(), bufsize, format.c_str());
    else
        melodeck::mpdformatsong(melodeck::connection.cursong, buf.data(), bufsize, format.c_str());
    if (buf[bufsize] != '\x55') abort();
    if (bufsize > 0 && memchr(buf.data(), '\0', bufsize) == 0) abort();
    return 0;
}
