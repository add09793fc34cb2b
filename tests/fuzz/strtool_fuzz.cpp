/* mod::strtool against a std::string model of the same rules: random runs of
 * operations on a growable and a fixed builder side by side, checking after
 * each one the text, the growable builder's exact storage size, the fixed
 * builder's storage, results and pieces.  The fixed storage is allocated to
 * its exact size so that AddressSanitizer sees any byte written past it.
 *
 * Input: a byte for the fixed size, a byte for the growable's initial
 * storage, then operations, each an opcode byte and its arguments. */
#include "strtool.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

using mod::strtool;

namespace {

void fail(const char *what)
{
    fprintf(stderr, "strtool fuzz: %s\n", what);
    abort();
}

void check(bool ok, const char *what)
{
    if (!ok) fail(what);
}

struct input {
    const uint8_t *p;
    size_t n;

    uint8_t byte()
    {
        if (!n) return 0;
        --n;
        return *p++;
    }
    unsigned word()
    {
        unsigned w = byte();
        w = w << 8 | byte();
        w = w << 8 | byte();
        return w << 8 | byte();
    }
    /* Up to max bytes, NULs included. */
    std::string piece(unsigned max)
    {
        size_t len = byte() % (max + 1);
        if (len > n) len = n;
        std::string s((const char *)p, len);
        p += len;
        n -= len;
        return s;
    }
    /* Short texts over a small alphabet, so that searches hit. */
    std::string word(unsigned max)
    {
        static const char alphabet[] = "ab,: ";
        size_t len = byte() % (max + 1);
        std::string s;
        for (size_t i = 0; i < len; ++i) s += alphabet[byte() % 5];
        return s;
    }
};

std::string text(const strtool &s)
{
    return s.length() ? std::string(s.buf, s.length()) : std::string();
}

/* What a search sees: the text up to its first NUL. */
std::string ctext(const std::string &t)
{
    return t.substr(0, t.find('\0'));
}

/* The rules both modes follow, over a std::string. */
struct model {
    bool autogrow;
    std::string t;
    uint64_t size;

    uint64_t left() const { return size - t.size(); }

    void autogrowto(uint64_t need)
    {
        if (need > 0 && left() >= need) return;
        uint64_t b = size ? 2 * size : 15;
        while (b < need) b *= 2;
        size = t.size() + b;
    }
    void appendbytes(const std::string &s)
    {
        if (autogrow) {
            if (s.empty()) return;
            autogrowto(s.size() + 1);
            t += s;
        } else {
            t += s.substr(0, left());
        }
    }
    void appendtext(const std::string &s)
    {
        std::string c = ctext(s);
        if (autogrow) {
            autogrowto(c.size() + 1);
            t += c;
        } else {
            t += c.substr(0, left());
        }
    }
    void str()
    {
        if (left()) return;
        if (autogrow)
            autogrowto(0);
        else
            t.pop_back();
    }
    int fmt(const std::string &f)
    {
        for (;;) {
            if (!left() && autogrow) autogrowto(0);
            if (f.size() < left()) {
                t += f;
                return (int)f.size();
            }
            if (!autogrow) return (int)f.size();
            autogrowto(f.size() + 1);
        }
    }
    void join(const std::vector<std::string> &parts, const char *sep)
    {
        size_t seplen = sep ? strlen(sep) : 0;
        if (autogrow && !left()) {
            uint64_t total = 0;
            for (const std::string &p : parts) total += p.size();
            if (parts.size() > 1) total += (parts.size() - 1) * seplen;
            autogrowto(total ? total + 1 : 0);
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            appendbytes(parts[i]);
            if (seplen && i + 1 < parts.size()) appendbytes(std::string(sep, seplen));
        }
    }
    void replace(const std::string &find, const char *repl, unsigned count)
    {
        if (count == UINT_MAX) {
            replaceall(find, repl);
            return;
        }
        for (unsigned i = 0; i < count; ++i) {
            str();
            size_t off = ctext(t).find(find);
            if (off == std::string::npos) break;
            std::string rebuilt = t.substr(0, off) + (repl ? repl : "") + t.substr(off + find.size());
            t.clear();
            appendbytes(rebuilt);
        }
    }
    /* All bits set: one pass over the text as it is, no overlaps, the
       replacements not searched; an empty find only in front. */
    void replaceall(const std::string &find, const char *repl)
    {
        str();
        std::string c = ctext(t);
        size_t at = c.find(find);
        if (at == std::string::npos) return;
        std::string rebuilt;
        size_t from = 0;
        while (at != std::string::npos) {
            rebuilt += t.substr(from, at - from);
            rebuilt += repl ? repl : "";
            from = at + find.size();
            at = find.empty() ? std::string::npos : c.find(find, from);
        }
        rebuilt += t.substr(from);
        t.clear();
        appendbytes(rebuilt);
    }
};

model fresh()
{
    return model{true, std::string(), 0};
}

model freshwith(const std::string &bytes)
{
    model m = fresh();
    m.appendbytes(bytes);
    return m;
}

void checkbuilder(const strtool &s, const model &m, const char *what)
{
    check(s.autogrow == m.autogrow, what);
    check(s.bufleft <= s.bufsize, what);
    check(s.cur == s.buf + (s.bufsize - s.bufleft), what);
    check(s.bufsize == m.size, what);
    check(text(s) == m.t, what);
}

/* The printf forms the target uses, each with arguments from the input. */
struct formatcall {
    int form;
    std::string s;
    int i, width;

    int apply(strtool &b) const
    {
        switch (form) {
        case 0: return b.fmt("%s", s.c_str());
        case 1: return b.fmt("%d", i);
        case 2: return b.fmt("%.*s", width, s.c_str());
        case 3: return b.fmt("%*d|", width, i);
        case 4: return b.fmt("%c%c", s.size() > 0 ? s[0] : 0, i & 0xff);
        case 5: return b.fmt("x%%y");
        default: return b.fmt("%s", "");
        }
    }
    /* The same call through snprintf: what the builder must append. */
    std::string render() const
    {
        char out[512];
        int len;
        switch (form) {
        case 0: len = snprintf(out, sizeof out, "%s", s.c_str()); break;
        case 1: len = snprintf(out, sizeof out, "%d", i); break;
        case 2: len = snprintf(out, sizeof out, "%.*s", width, s.c_str()); break;
        case 3: len = snprintf(out, sizeof out, "%*d|", width, i); break;
        case 4: len = snprintf(out, sizeof out, "%c%c", s.size() > 0 ? s[0] : 0, i & 0xff); break;
        case 5: len = snprintf(out, sizeof out, "x%%y"); break;
        default: len = snprintf(out, sizeof out, "%s", ""); break;
        }
        check(len >= 0 && (size_t)len < sizeof out, "format model");
        return std::string(out, len);
    }
};

formatcall readformat(input &in)
{
    formatcall c;
    c.form = in.byte() % 7;
    c.s = ctext(in.piece(48));
    c.i = (int)in.word();
    c.width = in.byte() % 200;
    return c;
}

std::vector<std::string> modelsplit(const model &m, const std::string &sep)
{
    std::string c = ctext(m.t);
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = c.find(sep); at != std::string::npos; at = c.find(sep, at + sep.size())) {
        pieces.push_back(m.t.substr(from, at - from));
        from = at + sep.size();
    }
    pieces.push_back(m.t.substr(from));
    return pieces;
}

/* Step k cuts at delims[k] alone, as strtok would with that one-character
   set: skip a run of it, take up to the next one and consume it; after the
   last character, the rest. */
std::vector<std::string> modeltokenize(const std::string &t, const std::string &delims)
{
    std::string c = ctext(t);
    std::vector<std::string> tokens;
    size_t at = 0;
    for (size_t k = 0; k <= delims.size(); ++k) {
        if (k == delims.size()) {
            if (at < c.size()) tokens.push_back(c.substr(at));
            break;
        }
        char d = delims[k];
        while (at < c.size() && c[at] == d) ++at;
        if (at >= c.size()) break;
        size_t end = c.find(d, at);
        if (end == std::string::npos) {
            tokens.push_back(c.substr(at));
            at = c.size();
        } else {
            tokens.push_back(c.substr(at, end - at));
            at = end + 1;
        }
    }
    return tokens;
}

void checkpieces(const strtool *pieces, int n, const std::vector<std::string> &want, const char *what)
{
    check(n == (int)want.size(), what);
    for (int i = 0; i < n; ++i) checkbuilder(pieces[i], freshwith(want[i]), what);
}

/* The growable builder and the fixed one with its storage, each beside its
   model. */
struct run {
    strtool *g = 0;
    model gm;
    strtool *f = 0;
    model fm;

    void newgrowable(unsigned initial)
    {
        delete g;
        g = new strtool(initial);
        gm = model{true, std::string(), initial};
    }
    void newfixed(unsigned size)
    {
        endfixed();
        /* the exact size, so that a byte beyond it is an overflow */
        char *exact = new char[size];
        memset(exact, 0x55, size);
        f = new strtool(exact, size);
        fm = model{false, std::string(), size};
    }
    void endfixed()
    {
        if (!f) return;
        char *exact = f->buf;
        unsigned size = f->bufsize;
        delete f;
        f = 0;
        /* A NUL behind the text, or over its last byte when full. */
        std::string left = fm.t;
        if (left.size() == size) left.pop_back();
        check(memcmp(exact, left.data(), left.size()) == 0 && exact[left.size()] == '\0',
              "fixed storage after destruction");
        delete[] exact;
    }
    ~run()
    {
        delete g;
        endfixed();
    }

    void checkboth(const char *what)
    {
        checkbuilder(*g, gm, what);
        checkbuilder(*f, fm, what);
    }
};

/* Growth beyond this is not interesting and only slows the fuzzer down. */
const size_t BIG = 6000;

void step(run &r, input &in)
{
    strtool *builders[2] = {r.g, r.f};
    model *models[2] = {&r.gm, &r.fm};
    uint8_t op = in.byte() % 14;
    if (r.gm.t.size() > BIG) op = 5;

    switch (op) {
    case 0: { /* bytes */
        std::string s = in.piece(40);
        for (int k = 0; k < 2; ++k) {
            builders[k]->append(s.data(), (unsigned)s.size());
            models[k]->appendbytes(s);
        }
        r.checkboth("append bytes");
        break;
    }
    case 1: { /* a C string, or null */
        std::string s = in.piece(40);
        bool null = in.byte() % 8 == 0;
        for (int k = 0; k < 2; ++k) {
            if (null) {
                builders[k]->append((const char *)0);
            } else {
                builders[k]->append(s.c_str());
                models[k]->appendtext(s);
            }
        }
        r.checkboth("append text");
        break;
    }
    case 2: { /* a builder: itself, or the other one */
        bool self = in.byte() & 1;
        for (int k = 0; k < 2; ++k) {
            std::string src = self ? models[k]->t : models[1 - k]->t;
            builders[k]->append(self ? *builders[k] : *builders[1 - k]);
            models[k]->appendbytes(src);
        }
        r.checkboth("append builder");
        break;
    }
    case 3: { /* fmt */
        formatcall c = readformat(in);
        std::string want = c.render();
        for (int k = 0; k < 2; ++k) {
            int got = c.apply(*builders[k]);
            check(got == models[k]->fmt(want), "fmt result");
        }
        r.checkboth("fmt");
        break;
    }
    case 4: /* str */
        for (int k = 0; k < 2; ++k) {
            const char *s = builders[k]->str();
            models[k]->str();
            check(s == builders[k]->buf && s[builders[k]->length()] == '\0', "str terminated");
            check(ctext(models[k]->t) == s, "str text");
        }
        r.checkboth("str");
        break;
    case 5: /* clear */
        for (int k = 0; k < 2; ++k) {
            builders[k]->clear();
            models[k]->t.clear();
        }
        r.checkboth("clear");
        break;
    case 6: { /* join of up to 5 parts: either builder or new ones */
        unsigned count = in.byte() % 6;
        std::string sepbytes = in.word(2);
        const char *sep = in.byte() % 4 == 0 ? 0 : sepbytes.c_str();
        std::vector<strtool> extra(count);
        std::vector<const strtool *> parts;
        std::vector<int> which;
        for (unsigned i = 0; i < count; ++i) {
            int w = in.byte() % 4; /* 0: growable, 1: fixed, else new */
            which.push_back(w);
            if (w < 2) {
                parts.push_back(builders[w]);
            } else {
                std::string s = in.word(6);
                extra[i].append(s.data(), (unsigned)s.size());
                parts.push_back(&extra[i]);
            }
        }
        for (int k = 0; k < 2; ++k) {
            std::vector<std::string> texts;
            for (unsigned i = 0; i < count; ++i)
                texts.push_back(which[i] < 2 ? models[which[i]]->t : text(extra[i]));
            builders[k]->join(parts.data(), count, sep);
            models[k]->join(texts, sep);
        }
        r.checkboth("join");
        break;
    }
    case 7: { /* substr */
        unsigned start = in.byte() % 48;
        unsigned len = in.byte();
        if (len >= 200) len = UINT_MAX;
        for (int k = 0; k < 2; ++k) {
            strtool piece = builders[k]->substr(start, len);
            const std::string &t = models[k]->t;
            checkbuilder(piece, freshwith(start < t.size() ? t.substr(start, len) : ""), "substr");
        }
        r.checkboth("substr leaves the source");
        break;
    }
    case 8: { /* replace */
        std::string find = in.word(3);
        std::string repl = in.word(4);
        bool nullrepl = in.byte() % 8 == 0;
        bool nullfind = in.byte() % 16 == 0;
        /* 5 stands for all bits set, the one pass that ends whatever the
           strings are */
        unsigned count = in.byte() % 6;
        if (count == 5)
            count = UINT_MAX;
        /* every round shortens the text, so a count too large to run out
           rescans until none is left */
        else if (!find.empty() && (nullrepl || repl.size() < find.size()) && in.byte() & 1)
            count = UINT_MAX - 1;
        for (int k = 0; k < 2; ++k) {
            strtool &back = builders[k]->replace(nullfind ? 0 : find.c_str(),
                                                 nullrepl ? 0 : repl.c_str(), count);
            check(&back == builders[k], "replace returns the builder");
            if (!nullfind) models[k]->replace(find, nullrepl ? 0 : repl.c_str(), count);
        }
        r.checkboth("replace");
        break;
    }
    case 9: { /* split */
        std::string sep = in.word(2);
        bool nullout = in.byte() % 16 == 0;
        for (int k = 0; k < 2; ++k) {
            strtool *const untouched = reinterpret_cast<strtool *>(0x10);
            strtool *pieces = untouched;
            int n = builders[k]->split(sep.c_str(), nullout ? 0 : &pieces);
            if (nullout || sep.empty() || models[k]->t.empty()) {
                check(n == 0 && pieces == untouched, "split stores nothing");
                continue;
            }
            models[k]->str();
            checkpieces(pieces, n, modelsplit(*models[k], sep), "split pieces");
            delete[] pieces;
        }
        r.checkboth("split");
        break;
    }
    case 10: { /* tokenize */
        std::string delims = in.word(3);
        bool nullout = in.byte() % 16 == 0;
        for (int k = 0; k < 2; ++k) {
            strtool *const untouched = reinterpret_cast<strtool *>(0x10);
            strtool *tokens = untouched;
            int n = builders[k]->tokenize(delims.c_str(), nullout ? 0 : &tokens);
            if (nullout || delims.empty() || models[k]->t.empty()) {
                check(n == 0 && tokens == untouched, "tokenize stores nothing");
                continue;
            }
            check(tokens != untouched, "tokenize stores an array");
            checkpieces(tokens, n, modeltokenize(models[k]->t, delims), "tokens");
            delete[] tokens;
        }
        r.checkboth("tokenize");
        break;
    }
    case 11: /* copies */
        for (int k = 0; k < 2; ++k) {
            strtool copy(*builders[k]);
            checkbuilder(copy, freshwith(models[k]->t), "copy");
        }
        break;
    case 12: /* a new growable builder */
        r.newgrowable(in.byte() % 4 ? 0 : in.byte() % 64);
        break;
    default: /* a new fixed builder */
        r.newfixed(1 + in.byte() % 64);
        break;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    input in{data, size};
    run r;
    r.newfixed(1 + in.byte() % 64);
    uint8_t initial = in.byte();
    r.newgrowable(initial % 4 ? 0 : initial % 64);
    for (int steps = 0; in.n && steps < 256; ++steps) step(r, in);
    return 0;
}
