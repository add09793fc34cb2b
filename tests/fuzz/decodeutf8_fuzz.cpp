/* decodeutf8 on arbitrary bytes: never writes past the destination, never
   yields more bytes than the source, and ASCII input comes out unchanged. */
#include "present/decodeutf8.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    size_t dstlen = data[0] % 2 ? size : size / 2;
    const unsigned char *src = data + 1;
    size_t srclen = size - 1;
    std::vector<unsigned char> dst(dstlen + 1, 0x55);
    size_t consumed = 0;
    size_t n = melodeck::decodeutf8(dst.data(), dstlen, src, srclen, &consumed);
    if (n > dstlen || n > srclen || consumed > srclen || dst[dstlen] != 0x55) abort();

    bool ascii = true;
    for (size_t i = 0; i < srclen; i++)
        if (src[i] >= 0x80) ascii = false;
    if (ascii && dstlen >= srclen && (n != srclen || memcmp(dst.data(), src, srclen) != 0)) abort();
    return 0;
}
