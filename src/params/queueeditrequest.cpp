#include "queueeditrequest.h"

#include "mpdtypes.h"
#include "shell/values/readint.h"
#include "shell/values/readtagsearch.h"
#include "shell/values/readvalue.h"

#include <string.h>

namespace melodeck {

namespace {

enum argument { ARG_NONE, ARG_NEEDED, ARG_OPTIONAL };

struct editname {
    const char *name;
    int code;
    argument arg;
};

const editname editnames[] = {
    {"add", MPDCMD_ADD, ARG_NEEDED},          {"find", MPDCMD_FIND, ARG_NEEDED},  {"del", MPDCMD_DEL, ARG_NEEDED},
    {"clear", MPDCMD_CLEAR, ARG_NONE},        {"shuffle", MPDCMD_SHUFFLE, ARG_NONE},
    {"playlists", MPDCMD_PLAYLISTS, ARG_NONE}, {"load", MPDCMD_LOAD, ARG_NEEDED}, {"save", MPDCMD_SAVE, ARG_NEEDED},
    /* browsing the library, moving, removing a playlist, paging */
    {"ls", MPDCMD_LS, ARG_OPTIONAL},          {"artists", MPDCMD_ARTISTS, ARG_NONE},
    {"albums", MPDCMD_ALBUMS, ARG_OPTIONAL},  {"move", MPDCMD_MOVE, ARG_NEEDED},
    {"rm", MPDCMD_RM, ARG_NEEDED},            {"more", MPDCMD_MORE, ARG_NONE},
    /* Playing what is found and the queue around the current song; show
       takes its number when one is given. */
    {"insert", MPDCMD_INSERT, ARG_NEEDED},    {"searchplay", MPDCMD_SEARCHPLAY, ARG_NEEDED},
    {"show", MPDCMD_SHOW, ARG_OPTIONAL},
    /* a saved playlist looked into, grown, renamed */
    {"playlist", MPDCMD_PLAYLIST, ARG_NEEDED}, {"addto", MPDCMD_ADDTO, ARG_NEEDED},
    {"rename", MPDCMD_RENAME, ARG_NEEDED},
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

/* Two positions of digits alone, one separator between (with blanks, a
   run of them); the first one's end is where the separator stood. */
bool twopositions(const char *text, char separator, const char *&second)
{
    const char *at = strchr(text, separator);
    if (!at || at == text) return false;
    fixedstr first;
    size_t n = (size_t)(at - text);
    if (n >= FIXEDSTR_SIZE) return false;
    memcpy(first, text, n);
    first[n] = '\0';
    second = at + 1;
    if (separator == ' ')
        while (*second == ' ') second++;
    return digitsonly(first) && digitsonly(second);
}

/* "FROM TO" with the one blank between that the processing thread reads. */
void onegap(fixedstr &text, const char *second)
{
    size_t first = strcspn(text, " ");
    memmove(text + first + 1, second, strlen(second) + 1);
}

/* "del POS", or "del A-B" with A <= B. */
bool validdelete(const char *text)
{
    if (!strchr(text, '-')) return digitsonly(text);
    const char *second;
    return twopositions(text, '-', second) && readint(text) <= readint(second);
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
    edit.arg = "";
    edit.error = 0;
    if (found->arg == ARG_NONE) return true;
    /* A blank typed before or after a name or a search text is never
       meant: "rock " would find fewer songs than "rock". */
    trimblanks(edit.argtext, arg);
    /* A tag's text is searched as typed; only a path loses its '/'. */
    tagsearch search;
    bool bytag = (edit.code == MPDCMD_ADD || edit.code == MPDCMD_INSERT) && readtagsearch(edit.argtext, search);
    if ((edit.code == MPDCMD_ADD || edit.code == MPDCMD_INSERT) && !bytag) droptrailingslash(edit.argtext);
    edit.arg = edit.argtext;
    if (bytag && !search.text[0]) {
        edit.error = "error: missing argument";
        return true;
    }
    if (found->code == MPDCMD_SHOW) {
        if (edit.arg[0] && !digitsonly(edit.arg)) edit.error = "error: invalid number";
        return true;
    }
    if (found->arg != ARG_NEEDED) return true;
    /* Positions are checked as typed, but for the blanks around them:
       digits alone, so that a typo never deletes or moves entry 0. */
    const char *second;
    if (!edit.arg[0])
        edit.error = "error: missing argument";
    else if (found->code == MPDCMD_DEL && !validdelete(edit.arg))
        edit.error = "error: invalid song position";
    else if ((found->code == MPDCMD_MOVE || found->code == MPDCMD_RENAME) && !strchr(edit.arg, ' '))
        edit.error = "error: missing argument";
    else if (found->code == MPDCMD_MOVE && !twopositions(edit.arg, ' ', second))
        edit.error = "error: invalid song position";
    else if (found->code == MPDCMD_MOVE)
        onegap(edit.argtext, second);
    return true;
}

}
