#include "queueeditrequest.h"

#include "mpdtypes.h"
#include "shell/readvalue.h"

#include <string.h>

namespace melodeck {

namespace {

struct editname {
    const char *name;
    int code;
    bool needsarg;
};

const editname editnames[] = {
    {"add", MPDCMD_ADD, true},          {"find", MPDCMD_FIND, true},  {"del", MPDCMD_DEL, true},
    {"clear", MPDCMD_CLEAR, false},     {"shuffle", MPDCMD_SHUFFLE, false},
    {"playlists", MPDCMD_PLAYLISTS, false}, {"load", MPDCMD_LOAD, true}, {"save", MPDCMD_SAVE, true},
};

/* A folder typed with the '/' a shell's completion leaves behind is the
   folder; the server knows no path that ends in one.  A URL keeps it, and
   "/" alone stays what it is. */
void droptrailingslash(fixedstr &path)
{
    if (strstr(path, "://")) return;
    size_t n = strlen(path);
    while (n > 1 && path[n - 1] == '/') n--;
    path[n] = '\0';
}

/* A position typed as digits alone: no sign, no blank, nothing behind, so
   that a typo never deletes entry 0 (which is what it would read as). */
bool digitsonly(const char *text)
{
    if (!*text) return false;
    for (; *text; text++)
        if (*text < '0' || *text > '9') return false;
    return true;
}

}

bool parsequeueedit(const char *value, queueedit &edit)
{
    /* The sub-command as the tokenizer finds it: leading blanks skipped, up
       to the next blank. */
    const char *sub = value;
    while (*sub == ' ') sub++;
    size_t len = strcspn(sub, " ");
    const editname *found = 0;
    for (const editname &e : editnames)
        if (strlen(e.name) == len && strncmp(sub, e.name, len) == 0) found = &e;
    if (!found) return false;

    edit.code = found->code;
    edit.arg = "";
    edit.error = 0;
    if (!found->needsarg) return true;
    const char *typed = sub + len;
    if (*typed == ' ') typed++;
    /* A blank typed before or after a name or a search text is never
       meant: "rock " would find fewer songs than "rock". */
    trimblanks(edit.argtext, typed);
    if (edit.code == MPDCMD_ADD) droptrailingslash(edit.argtext);
    edit.arg = edit.argtext;
    if (!edit.arg[0])
        edit.error = "error: missing argument";
    else if (found->code == MPDCMD_DEL && !digitsonly(typed))
        edit.error = "error: invalid song position";
    return true;
}

}
