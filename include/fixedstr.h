/* melodeck: the fixed text buffer shared by every part of the plug-in */
#ifndef MELODECK_FIXEDSTR_H
#define MELODECK_FIXEDSTR_H

namespace melodeck {

/* Host names, passwords, formats, command arguments, messages and query
   answers all live in one of these: 260 bytes, always NUL-terminated, so at
   most 259 text bytes. */
enum { FIXEDSTR_SIZE = 260 };
typedef char fixedstr[FIXEDSTR_SIZE];

/* strncpy over the whole buffer, then force the terminator: the copy is cut
   to 259 bytes and the rest zero-filled.  A null src counts as empty. */
void fixedstrcopy(fixedstr &dst, const char *src);

}

#endif
