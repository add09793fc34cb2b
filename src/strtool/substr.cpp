/* mod::strtool: copying out a piece of the text */
#include "strtool.h"

namespace mod {

strtool strtool::substr(unsigned start, unsigned len) const
{
    strtool piece;
    unsigned have = length();
    if (start >= have) return piece;
    if (len > have - start) len = have - start;
    piece.append(buf + start, len);
    return piece;
}

}
