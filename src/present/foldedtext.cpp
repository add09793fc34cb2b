#include "foldedtext.h"

#include "utf8lead.h"

#include <string.h>

namespace melodeck {

namespace {

/* One step of decodeutf8's conversion at p, a byte of 0x80 or above below
   end, folded: what it gives into out (0 to 3 bytes, m of them), p moved
   to where the next step begins.  False where the conversion ends (a
   sequence cut short by end).  Kept step for step with decodeutf8, so
   that a search finds what the game shows. */
inline bool step(const unsigned char *&p, const unsigned char *end, unsigned char out[3], int &m)
{
    m = 0;
    unsigned char c = *p;
    int n = utf8sequencelength(c);
    if (n == 0) {
        p++;
        return true;
    }
    if (end - p < n) return false;
    int i = 1;
    while (i < n && (p[i] & 0xC0) == 0x80) i++;
    if (i < n) {
        p += i;
        return true;
    }
    unsigned cp = 0;
    if (n == 2)
        cp = (unsigned)(c & 0x1F) << 6 | (p[1] & 0x3F);
    else if (n == 3)
        cp = (unsigned)(c & 0x0F) << 12 | (unsigned)(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    p += n;
    if (cp >= 0x80 && cp < 0x100) {
        out[m++] = MPDFOLD_LATIN1[cp];
    } else if (cp >= 0x100 && (n == 2 || cp >= 0x800)) {
        const unsigned char *fold = mpdfoldcodepoint(cp);
        for (int k = 1; k <= fold[0]; k++) out[m++] = MPDFOLD_LATIN1[fold[k]];
    }
    return true;
}

/* The needle from its byte k on, at q. */
bool matchfrom(const unsigned char *q, const unsigned char *end, const mpdfoldedneedle &needle, size_t k)
{
    while (k < needle.n) {
        if (q >= end) return false;
        unsigned char c = *q;
        if (c < 0x80) {
            if (MPDFOLD_LATIN1[c] != needle.text[k]) return false;
            k++;
            q++;
            continue;
        }
        unsigned char out[3];
        int m;
        if (!step(q, end, out, m)) return false;
        for (int j = 0; j < m && k < needle.n; j++, k++)
            if (out[j] != needle.text[k]) return false;
    }
    return true;
}

/* Word-at-a-time look for the next byte a match may begin at: one of the
   needle's first ASCII bytes, or any byte of 0x80 and above (the start of
   a character that may fold to anything).  The borrow-free test for a
   zero byte marks exactly the bytes that are zero. */
typedef unsigned long word;
const word ONES = ~(word)0 / 0xFF;
const word HIGH = ONES * 0x80;
const word LOW = ONES * 0x7F;

inline word zerobytes(word x)
{
    return ~(((x & LOW) + LOW) | x | LOW);
}

inline const unsigned char *nextcandidate(const unsigned char *p, const unsigned char *end, unsigned char a,
                                          unsigned char b)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const word wa = ONES * a, wb = ONES * b;
    while ((size_t)(end - p) >= sizeof(word)) {
        word x;
        memcpy(&x, p, sizeof x);
        word mask = zerobytes(x ^ wa) | zerobytes(x ^ wb) | (x & HIGH);
        if (mask) return p + (__builtin_ctzl(mask) >> 3);
        p += sizeof(word);
    }
#endif
    while (p < end && *p != a && *p != b && *p < 0x80) p++;
    return p;
}

}

void mpdfoldneedle(mpdfoldedneedle &needle, const char *typed)
{
    fixedstr text;
    fixedstrcopy(text, typed);
    needle.n = strlen(text);
    for (size_t i = 0; i <= needle.n; i++) needle.text[i] = MPDFOLD_LATIN1[(unsigned char)text[i]];
    unsigned char c = needle.text[0];
    if (c < 0x80 && c != 0) {
        needle.first[0] = c;
        needle.first[1] = c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c;
    } else {
        needle.first[0] = needle.first[1] = 0;
    }
}

bool mpdfoldedcontains(const unsigned char *text, const unsigned char *end, const mpdfoldedneedle &needle)
{
    if (needle.n == 0) return true;
    /* The conversion never lengthens a text. */
    if ((size_t)(end - text) < needle.n) return false;
    /* With no ASCII first byte only the characters of 0x80 and above are
       looked at: 0x80 stands in for the two ASCII bytes. */
    unsigned char a = needle.first[0] ? needle.first[0] : 0x80, b = needle.first[0] ? needle.first[1] : 0x80;
    const unsigned char *p = text;
    for (;;) {
        p = nextcandidate(p, end, a, b);
        if (p >= end) return false;
        if (*p < 0x80) {
            if (matchfrom(p + 1, end, needle, 1)) return true;
            p++;
            continue;
        }
        if ((*p & 0xC0) == 0x80) {
            p++;
            continue;
        }
        /* A character's fold may hold the needle's first byte anywhere
           in it ("oe"): each place is a start. */
        const unsigned char *next = p;
        unsigned char out[3];
        int m;
        if (!step(next, end, out, m)) return false;
        for (int j = 0; j < m; j++) {
            if (out[j] != needle.text[0]) continue;
            size_t k = 1;
            int i = j + 1;
            while (i < m && k < needle.n && out[i] == needle.text[k]) i++, k++;
            if (k == needle.n || (i == m && matchfrom(next, end, needle, k))) return true;
        }
        p = next;
    }
}

bool mpdfoldedequals(const char *text, const mpdfoldedneedle &needle)
{
    const unsigned char *p = (const unsigned char *)text, *end = p + strlen(text);
    /* The blanks around what shows are not compared, as the lists leave
       them out. */
    size_t k = 0, blanks = 0;
    bool started = false;
    while (p < end) {
        unsigned char out[3];
        int m;
        if (*p < 0x80) {
            out[0] = MPDFOLD_LATIN1[*p++];
            m = 1;
        } else if (!step(p, end, out, m)) {
            break;
        }
        for (int j = 0; j < m; j++) {
            if (out[j] == ' ') {
                if (started) blanks++;
                continue;
            }
            started = true;
            for (; blanks; blanks--, k++)
                if (k >= needle.n || needle.text[k] != ' ') return false;
            if (k >= needle.n || needle.text[k] != out[j]) return false;
            k++;
        }
    }
    return k == needle.n;
}

static inline bool digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

int mpdfoldedcompare(const char *a, const char *b)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (;;) {
        if (digit(*x) && digit(*y)) {
            /* Two runs of digits: the longer without its leading zeros is
               the larger, else the first digit that differs decides. */
            while (*x == '0') x++;
            while (*y == '0') y++;
            const unsigned char *xe = x, *ye = y;
            while (digit(*xe)) xe++;
            while (digit(*ye)) ye++;
            if (xe - x != ye - y) return xe - x < ye - y ? -1 : 1;
            for (; x < xe; x++, y++)
                if (*x != *y) return *x < *y ? -1 : 1;
            continue;
        }
        unsigned char fx = MPDFOLD_LATIN1[*x], fy = MPDFOLD_LATIN1[*y];
        if (fx != fy) return fx < fy ? -1 : 1;
        if (!fx) return 0;
        x++, y++;
    }
}

}
