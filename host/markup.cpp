/*
 * Converts text between the host's ISO-8859-1 bytes with \f codes and a terminal's UTF-8, in both
 * directions. Going out, one pass over the bytes follows the current colour and a small stack of
 * saved ones, and writes escapes only when colour is wanted. Coming in, typed escapes are resolved
 * and UTF-8 sequences decoded, then narrowed to host bytes. No state is kept between calls.
 */
#include "markup.h"

#include "present/foldtable.h"

#include <vector>

namespace {

/* SGR parameters of the colour codes \f0 to \f9. */
const char *const colours[10] = {
    "32",       /* 0 green */
    "34",       /* 1 blue */
    "33",       /* 2 yellow */
    "31",       /* 3 red */
    "90",       /* 4 grey */
    "35",       /* 5 magenta */
    "38;5;208", /* 6 orange */
    "37",       /* 7 white */
    "36",       /* 8 cyan */
    "39",       /* 9 the terminal's own */
};

// NOCOLOUR is the state before a digit code and must stay outside 0 to 9, since other values index
// colours.
enum { NOCOLOUR = -1, MAXSAVED = 16 };

void setcolour(std::string &out, int colour)
{
    out += "\033[";
    out += colour == NOCOLOUR ? "39" : colours[colour];
    out += 'm';
}

void putlatin1(std::string &out, unsigned char c)
{
    // A newline counts as a control character here too; only tab passes.
    if (c < 0x20 && c != '\t')
        out += '?';
    else if (c == 0x7f || (c >= 0x80 && c < 0xa0))
        out += '?';
    else if (c < 0x80)
        out += (char)c;
    else {
        // 0x80 to 0xff always fit two UTF-8 bytes: 0xe9 gives 0xc3 0xa9.
        out += (char)(0xc0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3f));
    }
}

}

const char *markupcolour(int digit)
{
    return digit >= 0 && digit <= 9 ? colours[digit] : "39";
}

std::string rendermarkup(const std::string &text, bool colour)
{
    std::string out;
    int current = NOCOLOUR;
    std::vector<int> saved;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = text[i];
        if (c != '\f') {
            putlatin1(out, c);
            continue;
        }
        // A \f as the last byte has no code and is dropped.
        if (++i == text.size()) break;
        char code = text[i];
        if (code >= '0' && code <= '9') {
            current = code - '0';
            if (colour) setcolour(out, current);
        } else if (code == 's') {
            // Saves beyond MAXSAVED are ignored, so text cannot grow the stack without bound.
            if (saved.size() < MAXSAVED) saved.push_back(current);
        } else if (code == 'r') {
            if (!saved.empty()) {
                current = saved.back();
                saved.pop_back();
            } else {
                current = NOCOLOUR;
            }
            if (colour) setcolour(out, current);
        }
    }
    if (colour) out += "\033[0m";
    return out;
}

std::string typedtohost(const std::string &utf8)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = utf8[i];
        if (c == '\\' && i + 1 < utf8.size() && (utf8[i + 1] == 'f' || utf8[i + 1] == '\\')) {
            out += utf8[i + 1] == 'f' ? '\f' : '\\';
            i += 2;
            continue;
        }
        int extra = c >= 0xc2 && c < 0xe0 ? 1 : c >= 0xe0 && c < 0xf0 ? 2 : c >= 0xf0 && c < 0xf5 ? 3 : 0;
        // The last continuation byte must lie inside the text, or the loop below would read past
        // it.
        bool sequence = extra > 0 && i + extra < utf8.size();
        // Keeps the lead byte's payload bits: 0xc3 0xa9 starts as 3 and ends as 0xe9.
        unsigned code = c & (0x7f >> (extra + 1));
        for (int k = 1; sequence && k <= extra; k++) {
            unsigned char next = utf8[i + k];
            sequence = (next & 0xc0) == 0x80;
            code = code << 6 | (next & 0x3f);
        }
        if (!sequence) {
            out += (char)c;
            i++;
        } else {
            if (code <= 0xff) {
                out += (char)code;
            } else {
                /* typed as the plug-in shows the server's text, r for r
                   with caron, so that it matches what was read */
                const unsigned char *fold = code < 0x10000 ? melodeck::mpdfoldcodepoint(code) : 0;
                // fold[0] is the length, the bytes follow it.
                if (fold && fold[0])
                    out.append((const char *)fold + 1, fold[0]);
                else
                    out += '?';
            }
            i += 1 + extra;
        }
    }
    return out;
}
