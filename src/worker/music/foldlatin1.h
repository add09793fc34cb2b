/* melodeck: letter case within ISO-8859-1, the game's character set, for
   the searches and sorts that ignore it (processing thread) */
#ifndef MELODECK_FOLDLATIN1_H
#define MELODECK_FOLDLATIN1_H

namespace melodeck {

/* Lower case within ISO-8859-1: A-Z, and À-Þ but the multiplication sign. */
inline unsigned char foldlatin1(unsigned char c)
{
    bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return upper ? (unsigned char)(c + 0x20) : c;
}

}

#endif
