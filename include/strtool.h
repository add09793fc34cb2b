/* mod::strtool: the byte string builder that melodeck.so exports for the game.
 *
 * A builder is either growable, owning heap storage that at least doubles
 * whenever it runs short (so appending costs amortised linear time), or
 * fixed, writing into storage its creator supplies, never growing and
 * silently dropping what does not fit.  A fixed builder leaves a
 * NUL-terminated string in that storage when it is destroyed.
 *
 * The text is a run of bytes of known length and may hold NULs; a terminator
 * is written behind it only by str().  replace, split and tokenize search the
 * text as a C string, so they stop at its first NUL.
 *
 * Nothing throws.  Running out of memory ends the process, and so do the
 * programming errors growbuf checks for.  A builder is used by one thread at
 * a time. */
#ifndef MOD_STRTOOL_H
#define MOD_STRTOOL_H

#include <stdarg.h>
#include <stdint.h>
#include <string.h>

namespace mod {

class __attribute__((visibility("default"))) strtool {
public:
    /* The layout is part of what the game compiles against: keep the order. */
    bool autogrow;    /* growable (true) or over caller storage (false) */
    char *cur;        /* just behind the last text byte */
    char *buf;        /* storage; null while a growable builder has none */
    unsigned bufsize; /* bytes of storage */
    unsigned bufleft; /* free bytes from cur to the end of the storage */

    /* Growable, with room for s bytes up front (none for 0). */
    explicit strtool(unsigned s = 0)
        : autogrow(true), cur(0), buf(0), bufsize(0), bufleft(0)
    {
        if (s) growbuf(s);
    }

    /* Fixed, over size bytes (at least 1) of the caller's storage. */
    strtool(char *storage, unsigned size)
        : autogrow(false), cur(storage), buf(storage), bufsize(size), bufleft(size)
    {
    }

    /* A copy is always growable, whatever the source's mode. */
    strtool(const strtool &other)
        : autogrow(true), cur(0), buf(0), bufsize(0), bufleft(0)
    {
        append(other);
    }

    /* Assigning would have to choose between the two modes' ownership; the
       builder has no use for it, so it cannot be done by accident. */
    strtool &operator=(const strtool &) = delete;

    ~strtool()
    {
        if (autogrow)
            delete[] buf;
        else if (bufleft)
            *cur = '\0';
        else if (bufsize)
            cur[-1] = '\0'; /* full: the last byte makes way for the NUL */
    }

    unsigned length() const { return bufsize - bufleft; }

    /* Keeps the storage for reuse. */
    void clear()
    {
        if (buf) {
            cur = buf;
            bufleft = bufsize;
        }
    }

    void append(const char *s, unsigned n)
    {
        if (!n) return;
        if (autogrow) {
            if (bufleft <= n) { /* n bytes and a terminator do not fit */
                /* The bytes may be our own text, which growing frees. */
                uintptr_t off = (uintptr_t)s - (uintptr_t)buf;
                bool own = buf && off < bufsize;
                doautogrow(0, n, 0);
                if (own) s = buf + off;
            }
        } else if (n > bufleft) {
            n = bufleft;
            if (!n) return;
        }
        memcpy(cur, s, n);
        cur += n;
        bufleft -= n;
    }

    /* A C string, without its NUL; null appends nothing. */
    void append(const char *s)
    {
        if (!s) return;
        size_t len = strlen(s);
        if (!autogrow) {
            append(s, len < bufleft ? (unsigned)len : bufleft);
            return;
        }
        if (bufleft <= len) {
            uintptr_t off = (uintptr_t)s - (uintptr_t)buf;
            bool own = buf && off < bufsize;
            unsigned slen;
            doautogrow(s, 0, &slen);
            if (own) s = buf + off;
        }
        memcpy(cur, s, len);
        cur += len;
        bufleft -= (unsigned)len;
    }

    void append(const strtool &other) { append(other.buf, other.length()); }

    /* The text as a C string.  A full fixed builder gives up its last byte
       to make room for the NUL. */
    char *str()
    {
        if (!bufleft) {
            if (autogrow) {
                doautogrow(0, 0, 0);
            } else if (bufsize) {
                --cur;
                ++bufleft;
            }
        }
        if (!buf) return 0;
        *cur = '\0';
        return buf;
    }

    /* n more free bytes for a growable builder; n must exceed bufsize. */
    void growbuf(unsigned n);

    /* Room for text (its length is stored through slen) or for n bytes, n
       capping how much of text counts, plus one byte for a terminator.
       With neither, a growth all the same. */
    void doautogrow(const char *text, unsigned n, unsigned *slen);

    /* printf-style appending.  Returns the length appended; a fixed builder
       that lacks room appends nothing and returns the length needed.  A
       negative result is the formatter's error, with the text unchanged. */
    int vfmt(const char *format, va_list args) __attribute__((format(printf, 2, 0)));
    int fmt(const char *format, ...) __attribute__((format(printf, 2, 3)));

    /* Appends the parts' texts with sep (null for none) between them.  A part
       that is this builder counts with its text from before the call. */
    void join(const strtool *const *parts, unsigned count, const char *sep);

    /* len bytes from start on, as a new growable builder; len is cut to the
       end of the text (~0u for "up to the end").  Empty when start is not
       inside the text. */
    strtool substr(unsigned start, unsigned len) const;

    /* Replaces the first occurrence of find, searching again from the start
       each time, at most count times, so a replacement can be found again.
       ~0u instead replaces every occurrence in the text as it is, in one
       pass from the left without overlaps and without searching what the
       replacements bring in (an empty find: once, in front); it always
       ends.  Null repl deletes; null find changes nothing. */
    strtool &replace(const char *find, const char *repl, unsigned count);

    /* Cuts the text at every occurrence of sep and stores a new array of the
       pieces in *out, to be released with delete[].  Returns the number of
       pieces; 0, with *out untouched, for a null or empty sep, an empty text
       or a null out. */
    int split(const char *sep, strtool **out);

    /* strtok_r over a copy of the text, step k splitting at the single
       character delims[k] and the step after the last one taking the rest.
       Stores a new array of the tokens in *out (even with no token) and
       returns their number; 0, with *out untouched, for a null or empty
       delims, an empty text or a null out. */
    int tokenize(const char *delims, strtool **out);
};

}

#endif
