#include "queueeditrequest.h"

#include "mpdtypes.h"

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
    /* Playing what is found and the queue around the current song; show
       takes its number when one is given. */
    {"insert", MPDCMD_INSERT, true},    {"searchplay", MPDCMD_SEARCHPLAY, true},
    {"show", MPDCMD_SHOW, false},
};

bool blanksonly(const char *text)
{
    while (*text == ' ') text++;
    return *text == '\0';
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

    const char *arg = sub + len;
    if (*arg == ' ') arg++;
    edit.code = found->code;
    edit.arg = found->needsarg ? arg : "";
    edit.error = 0;
    if (found->code == MPDCMD_SHOW) {
        edit.arg = blanksonly(arg) ? "" : arg;
        if (edit.arg[0] && !digitsonly(arg)) edit.error = "error: invalid number";
        return true;
    }
    if (!found->needsarg) return true;
    if (blanksonly(arg))
        edit.error = "error: missing argument";
    else if (found->code == MPDCMD_DEL && !digitsonly(arg))
        edit.error = "error: invalid song position";
    return true;
}

}
