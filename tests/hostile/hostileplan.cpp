/*
 * Turns a seed into the plan of a round, and later a sane answer into a hostile one. makeplan
 * draws the world, the greeting, the flags for the whole round and up to three mutations; when a
 * mutation's request comes, makehostile splits the world's answer into lines, spoils them as the
 * fault says and joins them again. Nothing here keeps state between calls: what varies comes out
 * of the chance passed in. So the order and number of draws are part of the result, and adding or
 * moving one changes what a known seed replays.
 */
#include "hostileplan.h"

#include <algorithm>
#include <ctype.h>
#include <stdio.h>

using testsupport::peeranswer;

namespace hostile {

namespace {

// The values double as indexes into CLASSES: faultclassnamed returns a position there, makeplan
// compares it with these names, and describe looks the name up again. A new fault goes at the same
// place in both, or names and behaviour drift apart.
enum fault {
    TRUNCATE,
    CLOSEMID,
    LONGLINE,
    HUGELINE,
    MISSINGOK,
    EXTRAOK,
    STRAYLISTOK,
    ACKINSIDE,
    NUMBERS,
    CHANGELIST,
    NUL,
    UTF8,
    JUNK,
    DRIP,
    STOPREADING,
    NAMELESS,
    NAMELESSOUTPUT,
    ENDLESS,
    ENDLESSOUTPUTS,
    GREETING,
    IDLESTORM,
    DISCONNECT,
    DISCONNECTWHENFULL,
};

const std::vector<faultclass> CLASSES = {
    {"truncate", true, "the answer cut at any byte, the connection kept: the client waits for the rest"},
    {"closemid", true, "the answer cut at any byte and the connection closed"},
    {"longline", true, "a line of 1 MB among the answer's"},
    {"hugeline", true, "a line of 100 MB among the answer's"},
    {"missingok", true, "the answer's last line (its OK) left out"},
    {"extraok", true, "one to three OK more behind the answer"},
    {"straylistok", true, "a list_OK among the answer's lines or for its OK"},
    {"ackinside", true, "an error line (well formed or not) for one of the answer's lines, the rest dropped: "
                        "inside a command list too"},
    {"numbers", true, "a number of the answer negative, huge, fractional or no number"},
    {"changelist", true, "change lists and listings reversed, a record twice, positions past the end, "
                         "a position without its id or the other way round, an unknown id"},
    {"nul", true, "NUL bytes in a line"},
    {"utf8", true, "invalid UTF-8 in a line"},
    {"junk", true, "a line of random bytes among the answer's"},
    {"drip", true, "the answer a byte every 20 to 250 ms"},
    {"stopreading", true, "the server stops reading and answering, after part of the answer or none"},
    {"nameless", true, "songs without a file, playlists and folders without a name, empty tag values"},
    {"namelessoutput", true, "an output without a name"},
    {"endless", true, "a list that never ends: songs, changes, tags, folders, playlists, status lines"},
    {"endlessoutputs", true, "an outputs list that never ends"},
    {"greeting", true, "an odd greeting: old, huge, broken and missing versions, a refusal, junk, "
                       "a greeting that never ends"},
    {"idlestorm", true, "idle answered at once with news, every time; half the time a queue version more "
                        "each status"},
    {"disconnect", true, "not a fault: half the rounds end with a typed disconnect, to be done within a "
                         "second whatever the server still sends, and the sane server connected to in the same "
                         "lifetime"},
    {"disconnectwhenfull", true, "not a fault: the typed disconnect must be taken while 32 commands are "
                                 "pending too"},
};

// The position of a word counts, not only its presence: the round seeds each answer's chance from
// it, so reordering the list changes what old seeds do. A word used as a target below must stand
// here too, or its mutation never meets an answer.
const std::vector<std::string> WORDS = {
    "status", "currentsong", "playlistinfo", "playlistid", "plchanges", "plchangesposid", "outputs", "list",
    "lsinfo", "listplaylists", "update", "setvol", "play", "playid", "next", "previous", "pause", "seekcur",
    "stop", "crossfade", "random", "consume", "single", "repeat", "add", "searchadd", "findadd", "search",
    "delete", "move", "shuffle", "clear", "load", "save", "rm", "toggleoutput", "enableoutput",
    "disableoutput", "tagtypes", "listplaylistinfo", "playlistadd", "rename",
};

/* The requests whose answers carry most, more often. */
const std::vector<std::string> ANYTARGET = {
    "status", "status", "status", "currentsong", "currentsong", "playlistinfo", "playlistinfo",
    "playlistinfo", "plchangesposid", "plchangesposid", "plchangesposid", "plchanges", "plchanges",
    "playlistid", "playlistid", "outputs", "outputs", "list", "list", "lsinfo", "lsinfo", "listplaylists",
    "listplaylists", "update", "setvol", "play", "playid", "next", "pause", "seekcur", "crossfade",
    "random", "add", "searchadd", "delete", "move", "shuffle", "load", "save", "rm", "toggleoutput",
    "disableoutput", "tagtypes", "listplaylistinfo", "playlistadd", "rename",
};
const std::vector<std::string> LISTTARGET = {"playlistinfo", "plchangesposid", "plchanges", "playlistid",
                                             "currentsong"};
const std::vector<std::string> NAMETARGET = {"listplaylists", "list", "lsinfo", "playlistinfo",
                                             "currentsong", "plchanges", "playlistid"};
const std::vector<std::string> ENDLESSTARGET = {"list", "lsinfo", "listplaylists", "playlistinfo", "plchanges",
                                                "plchangesposid", "currentsong", "status", "playlistid"};

// The greeting with a NUL gives its length, 15, because a string built from the bare literal would
// end at the NUL, after 13 bytes. The last one has no newline, so its line stays unfinished.
const std::vector<std::string> GREETINGS = {
    "OK MPD 0.19.0\n", "OK MPD 0.20.0\n", "OK MPD 0.12.0\n", "OK MPD 99.99.99\n", "OK MPD 4294967296.0.0\n",
    "OK MPD\n", "OK MPD a.b.c\n", "OK MPD 0.23.0 and more\n", "OK MPD 0.23\n", "OK MPD -1.-1.-1\n",
    "OK MPD 0.23.0\r\n", "ACK [5@0] {} go away\n", "hello\n", "\n", "OK MPD 0.23.0\nOK\n",
    "OK MPD 0.23.0\nchanged: player\n", std::string("OK MPD 0.23.0\0\n", 15),
    "OK MPD 0.23.0 " + std::string(1 << 20, '9') + "\n", "\xFF\xFE\xFD\n", "OK MPD 0.23.0",
};

const std::vector<std::string> ODDNUMBERS = {
    "-1", "-2", "-2147483648", "-2147483649", "2147483647", "2147483648", "4294967295", "4294967296",
    "99999999999999999999", "18446744073709551616", "abc", "", " ", "1e9", "0x10", "3.5", "+7", "nan", "inf",
    "-0", "007", "1:2:3", "12abc", "\xC3\xA9", "1.7976931348623157e309",
};

const std::vector<std::string> BADUTF8 = {
    "\xFF", "\xC3", "\xC3(", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xE2\x82", "\xF0\x9F\x98",
    "\xFE\xFF", "\x80\x80\x80",
};

// Each piece keeps its newline, so joining the pieces gives the text back byte for byte. A last
// line without one is kept as it is: "a\nb" gives "a\n" and "b". Empty text gives no lines.
std::vector<std::string> splitlines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// The lines from from up to, but without, to; a to past the end stops at the last line, and an
// empty range gives "".
std::string joined(const std::vector<std::string> &lines, size_t from = 0, size_t to = std::string::npos)
{
    std::string out;
    for (size_t i = from; i < lines.size() && i < to; i++) out += lines[i];
    return out;
}

/* The lines before the answer's end (its OK or error line). */
size_t bodylines(const std::vector<std::string> &lines)
{
    size_t n = lines.size();
    // Only a complete "OK\n" counts as the end, or a line that begins with "ACK ". Without either
    // the whole answer is body, and joined(lines, body) is then empty.
    if (n && (lines[n - 1] == "OK\n" || lines[n - 1].compare(0, 4, "ACK ") == 0)) n--;
    return n;
}

// The ": " is part of the comparison, so "Id" matches "Id: 5" but neither "Identity: 5" nor
// "outputid: 5".
bool named(const std::string &line, const std::string &name)
{
    return line.compare(0, name.size() + 2, name + ": ") == 0;
}

/* Where a line's value starts: past its ": ", or 0. */
size_t valueat(const std::string &line)
{
    // The first ": " counts: "Title: a: b" gives 7. No real value can start at 0, so callers may
    // take 0 for "no value", or cut there and replace the whole line.
    size_t colon = line.find(": ");
    return colon == std::string::npos ? 0 : colon + 2;
}

peeranswer textanswer(const std::string &text)
{
    peeranswer a;
    a.text = text;
    return a;
}

/* The records of an answer: the line indexes where each begins (a song at
   its file, a change at its cpos, a output at its id, a pair of any other
   list at its name). */
std::vector<size_t> records(const std::vector<std::string> &lines, size_t body)
{
    static const char *const starts[] = {"file", "cpos", "outputid", "playlist", "directory", "Artist", "Album"};
    std::vector<size_t> at;
    for (const char *name : starts) {
        for (size_t i = 0; i < body; i++)
            if (named(lines[i], name)) at.push_back(i);
        // The first name that occurs at all settles it, so the order of starts matters: in a
        // listing of folders and songs only the songs begin records. Folder lines before the first
        // song are then no record, and later ones belong to the song above them.
        if (!at.empty()) break;
    }
    return at;
}

std::string changelist(const std::vector<std::string> &lines, chance &c)
{
    size_t body = bodylines(lines);
    std::vector<size_t> at = records(lines, body);
    std::vector<std::string> recs;
    for (size_t k = 0; k < at.size(); k++) recs.push_back(joined(lines, at[k], k + 1 < at.size() ? at[k + 1] : body));
    std::string head = joined(lines, 0, at.empty() ? body : at[0]), end = joined(lines, body);
    // Seven equal chances; the half record has two of them, the others one each. Cases that need a
    // record leave the answer sane when there is none, while the bad position and the unknown id
    // make one up.
    switch (c.below(7)) {
    case 0:
        std::reverse(recs.begin(), recs.end());
        break;
    case 1:
        if (!recs.empty()) {
            size_t k = c.below((unsigned)recs.size());
            // The element inserted is one of the vector's own, which the standard requires insert
            // to handle. The copy lands beside its original.
            recs.insert(recs.begin() + k, recs[k]);
        }
        break;
    case 2: {
        /* a position past the end of any queue the status told */
        std::string rec = recs.empty() ? "cpos: 0\nId: 1\n" : recs[c.below((unsigned)recs.size())];
        static const char *const past[] = {"41", "100", "65535", "4294967295", "4294967294"};
        std::string p = past[c.below(5)];
        std::vector<std::string> rl = splitlines(rec);
        for (std::string &l : rl)
            if (named(l, "cpos") || named(l, "Pos")) l = l.substr(0, valueat(l)) + p + "\n";
        // The changed copy is added behind the untouched original: "cpos: 3, Id: 9" stays, and
        // "cpos: 41, Id: 9" follows at the end.
        recs.push_back(joined(rl));
        break;
    }
    case 3:
    case 4: {
        /* a position without its id, or an id without its position */
        if (recs.empty()) break;
        size_t k = c.below((unsigned)recs.size());
        std::vector<std::string> rl = splitlines(recs[k]);
        // rl has at least one line, since a record begins with the line that starts it. A change
        // without its cpos leaves a bare Id line, which then reads as a second id of the change
        // before it.
        const char *drop = c.onein(2) ? "Id" : (named(rl[0], "cpos") ? "cpos" : "Pos");
        std::string out;
        for (const std::string &l : rl)
            if (!named(l, drop)) out += l;
        recs[k] = out;
        break;
    }
    case 5:
        // Both draws may give the same index, and the answer then stays sane. The order in which
        // the two arguments are evaluated doesn't matter, as a swap is symmetric.
        if (recs.size() > 1) std::swap(recs[c.below((unsigned)recs.size())], recs[c.below((unsigned)recs.size())]);
        break;
    default: {
        /* an id nobody has */
        std::string rec = recs.empty() ? "cpos: 0\nId: 1\n" : recs[c.below((unsigned)recs.size())];
        std::vector<std::string> rl = splitlines(rec);
        for (std::string &l : rl)
            if (named(l, "Id")) l = "Id: " + std::to_string(c.between(100000, 2000000000)) + "\n";
        recs.insert(recs.begin() + c.below((unsigned)recs.size() + 1), joined(rl));
        break;
    }
    }
    std::string out = head;
    for (const std::string &r : recs) out += r;
    return out + end;
}

/* Songs without their file, playlists and folders without a name, empty
   values of a list's tag, an output without its name. */
std::string nameless(const std::vector<std::string> &lines, chance &c)
{
    static const char *const names[] = {"file", "playlist", "directory", "outputname", "Artist", "Album"};
    // Two independent draws make four variants: all the names or only the first one met, and
    // emptied or dropped. "file: a" becomes "file: " or vanishes, and the song's other lines then
    // follow whatever came before.
    bool all = c.onein(2), empty = c.onein(2);
    std::string out;
    bool first = true;
    for (const std::string &l : lines) {
        bool isname = false;
        for (const char *n : names)
            if (named(l, n)) isname = true;
        if (isname && (all || first)) {
            first = false;
            if (empty) out += l.substr(0, valueat(l)) + "\n";
            continue;
        }
        out += l;
    }
    return out;
}

std::string numbers(std::vector<std::string> lines, chance &c)
{
    std::vector<size_t> numeric;
    for (size_t i = 0; i < lines.size(); i++) {
        size_t v = valueat(lines[i]);
        // A line counts when its value is not empty and begins with a digit or a minus, so a title
        // such as "99 songs" counts too. The cast is needed because isdigit is undefined for
        // negative chars.
        if (v && v < lines[i].size() - 1 && (isdigit((unsigned char)lines[i][v]) || lines[i][v] == '-'))
            numeric.push_back(i);
    }
    if (numeric.empty()) return joined(lines);
    for (int n = c.between(1, 3); n > 0; n--) {
        // The same line may be drawn twice; its label survives the first change, so the second
        // value simply replaces the first. "volume: 50" becomes, say, "volume: 1e9".
        std::string &l = lines[c.pick(numeric)];
        l = l.substr(0, valueat(l)) + c.pick(ODDNUMBERS) + "\n";
    }
    return joined(lines);
}

/* bytes into a line's value (or anywhere in it when it has none). */
std::string intovalue(std::vector<std::string> lines, const std::string &bytes, chance &c)
{
    size_t body = bodylines(lines);
    // An answer of nothing but its OK gets the bytes in front of that OK, which spoils the end
    // line itself.
    if (body == 0) return bytes + joined(lines);
    std::string &l = lines[c.below((unsigned)body)];
    size_t from = valueat(l), to = l.size() - 1;
    // to is the newline's index, and at may equal it, which puts the bytes at the value's end. For
    // "Title: ab" from is 7 and to is 9, so at is 7, 8 or 9. A replacement takes away at most to -
    // at bytes, so the newline survives and the line stays one line.
    size_t at = from + c.below((unsigned)(to - from + 1));
    if (c.onein(3) && at < to)
        l.replace(at, bytes.size() < to - at ? bytes.size() : to - at, bytes);
    else
        l.insert(at, bytes);
    return joined(lines);
}

std::string ackline(const std::string &word, chance &c)
{
    switch (c.below(6)) {
    case 0:
        return "ACK\n";
    case 1:
        return "ACK [" + std::to_string(c.between(-5, 70000)) + "@" + std::to_string(c.between(0, 99)) + "] {" + word +
               "}\n";
    case 2:
        return "ACK [x@y] {" + word + "} " + std::string(c.between(250, 2000), 'e') + "\n";
    case 3:
        // The length 2 keeps the NUL and the x behind it; without it the string would be empty.
        return "ACK [5@0] {" + word + "} bad \xC3\xA9\xFF" + std::string("\0x", 2) + " text\n";
    case 4:
        return "ACK [50@0] " + word + " no braces\n";
    default:
        return "ACK [" + std::to_string(c.between(1, 60)) + "@0] {" + word + "} hostile refusal\n";
    }
}

peeranswer endless(const std::vector<std::string> &lines, const std::string &word, chance &c)
{
    size_t body = bodylines(lines);
    std::vector<size_t> at = records(lines, body);
    peeranswer a;
    // With no record to repeat, the whole body goes out once without its OK, and then a line that
    // suits the command without end.
    if (at.empty()) {
        a.text = joined(lines, 0, body);
        a.piece = word == "status" ? "volume: 50\n" : word == "outputs" ? "outputid: 7\noutputname: x\nplugin: "
                                                                          "null\noutputenabled: 1\n"
                                                                        : "Title: again\n";
    } else {
        size_t k = c.below((unsigned)at.size());
        a.text = joined(lines, 0, at[k]);
        a.piece = joined(lines, at[k], k + 1 < at.size() ? at[k + 1] : body);
    }
    a.repeat = -1;
    return a;
}

}

const std::vector<faultclass> &faultclasses()
{
    return CLASSES;
}

int faultclassnamed(const std::string &name)
{
    for (size_t i = 0; i < CLASSES.size(); i++)
        if (name == CLASSES[i].name) return (int)i;
    return -1;
}

const std::vector<std::string> &answeredwords()
{
    return WORDS;
}

roundplan makeplan(uint64_t seed, const std::vector<int> &classes)
{
    roundplan p;
    p.seed = seed;
    chance c(seed);
    // The world is drawn before anything that depends on the classes, so a seed plays the same
    // world whichever faults are asked for.
    p.sane = makeworld(c, 40);
    p.greeting = "OK MPD 0.23.0\n";
    std::vector<int> answers;
    bool greetings = false, storms = false, disconnects = false;
    // Four classes concern the whole round and only set flags; the rest are faults of single
    // answers. The entries must be valid indexes: the -1 of an unknown name has to be dropped by
    // the caller. A class given twice is picked twice as often.
    for (int k : classes) {
        if (k == GREETING)
            greetings = true;
        else if (k == IDLESTORM)
            storms = true;
        else if (k == DISCONNECT)
            disconnects = true;
        else if (k == DISCONNECTWHENFULL)
            p.strictdisconnect = true;
        else
            answers.push_back(k);
    }
    if (disconnects) p.typeddisconnect = c.onein(2);
    // onein(1) is true every time, so a run without answer faults gets an odd greeting in each
    // round. Beside them it is one round in eight, as a greeting that spoils the connect keeps the
    // other faults from their turn. The storm follows the same odds.
    if (greetings && c.onein(answers.empty() ? 1 : 8)) p.greeting = c.pick(GREETINGS);
    if (storms && c.onein(answers.empty() ? 1 : 8)) {
        p.storm = true;
        p.sane.churn = c.onein(2);
    }
    for (int n = answers.empty() ? 0 : c.between(1, 3); n > 0; n--) {
        mutation m;
        m.fault = c.pick(answers);
        switch (m.fault) {
        case CHANGELIST:
            m.target = c.pick(LISTTARGET);
            break;
        case NAMELESS:
            m.target = c.pick(NAMETARGET);
            break;
        case ENDLESS:
            m.target = c.pick(ENDLESSTARGET);
            break;
        case NAMELESSOUTPUT:
        case ENDLESSOUTPUTS:
            m.target = "outputs";
            break;
        default:
            m.target = c.pick(ANYTARGET);
            break;
        }
        /* The connect's own status (the first) is answered by the
           connect, whose faults cost the round its client's time-out
           (5 s) or more: less often. */
        if (c.onein(6))
            m.occurrence = 0;
        else if (m.target == "status")
            m.occurrence = c.onein(8) ? 1 : c.between(2, 6);
        else
            m.occurrence = c.between(1, 3);
        // Two mutations may hit the same answer; the round applies the first that matches and no
        // other. One whose occurrence never comes has no effect.
        p.mutations.push_back(m);
    }
    return p;
}

std::string roundplan::describe() const
{
    std::string d = "seed " + std::to_string(seed) + ": " + sane.describe();
    // The literal must equal the one makeplan sets, or every round would report its greeting. The
    // cut to 40 bytes keeps the greeting of 1 MB readable.
    if (greeting != "OK MPD 0.23.0\n") d += "; greeting \"" + shown(greeting, 40) + "\"";
    if (storm) d += "; an idle storm";
    if (typeddisconnect) d += "; a typed disconnect at the end";
    for (const mutation &m : mutations)
        d += std::string("; ") + CLASSES[m.fault].name + " on " + m.target + " " +
             (m.occurrence ? "#" + std::to_string(m.occurrence) : "every time");
    return d;
}

peeranswer makehostile(const mutation &m, const std::string &line, const std::string &sane, chance &c)
{
    std::vector<std::string> lines = splitlines(sane);
    size_t body = bodylines(lines);
    /* a line boundary within the answer, before its end */
    size_t at = c.below((unsigned)body + 1);
    std::string word = requestwords(line).empty() ? "" : requestwords(line)[0];
    peeranswer a;
    switch (m.fault) {
    case TRUNCATE:
        // The draw stops at size - 1, so at least the last byte is missing: "OK\n" leaves 0 to 2
        // bytes. STOPREADING below draws one more and may send the whole answer before it stalls.
        return textanswer(sane.substr(0, c.below((unsigned)sane.size())));
    case CLOSEMID:
        a.text = sane.substr(0, c.below((unsigned)sane.size()));
        a.after = peeranswer::CLOSE;
        return a;
    case LONGLINE: {
        std::string value(1 << 20, c.onein(2) ? 'x' : '9');
        // Either an existing line gets the long value behind its label, or a new line goes in at
        // at. A line without a label is replaced whole.
        if (body > 0 && c.onein(2)) {
            std::string &l = lines[c.below((unsigned)body)];
            l = l.substr(0, valueat(l)) + value + "\n";
            return textanswer(joined(lines));
        }
        lines.insert(lines.begin() + at, (c.onein(2) ? "Title: " : "file: ") + value + "\n");
        return textanswer(joined(lines));
    }
    case HUGELINE:
        a.text = joined(lines, 0, at) + (c.onein(2) ? "Title: " : "");
        a.piece = std::string(1 << 20, 'y');
        // 100 pieces of 1 MB make one line, as no piece holds a newline; the tail's first byte
        // ends it and the rest of the answer follows. Repeating the piece avoids building the 100
        // MB here.
        a.repeat = 100;
        a.tail = "\n" + joined(lines, at);
        return a;
    case MISSINGOK:
        return textanswer(joined(lines, 0, lines.size() ? lines.size() - 1 : 0));
    case EXTRAOK: {
        std::string out = sane;
        // These OKs have no request behind them, so a client that matches answers by order may
        // take one for the next request's.
        for (int n = c.between(1, 3); n > 0; n--) out += "OK\n";
        return textanswer(out);
    }
    case STRAYLISTOK:
        // The end line can be replaced only when there is one; otherwise, and half the time
        // anyway, the list_OK goes in as a line more.
        if (c.onein(2) && body < lines.size()) {
            lines[body] = "list_OK\n";
            return textanswer(joined(lines));
        }
        lines.insert(lines.begin() + at, "list_OK\n");
        return textanswer(joined(lines));
    case ACKINSIDE:
        return textanswer(joined(lines, 0, at) + ackline(word, c));
    case NUMBERS:
        return textanswer(numbers(lines, c));
    case CHANGELIST:
        return textanswer(changelist(lines, c));
    case NUL:
        return textanswer(intovalue(lines, std::string(c.between(1, 3), '\0'), c));
    case UTF8:
        return textanswer(intovalue(lines, c.pick(BADUTF8), c));
    case JUNK: {
        std::string junk;
        for (int n = c.between(1, 200); n > 0; n--) {
            char b = (char)c.below(256);
            // A newline among the random bytes would split the junk into several lines, so it is
            // turned into a letter.
            junk += b == '\n' ? 'J' : b;
        }
        lines.insert(lines.begin() + at, junk + "\n");
        return textanswer(joined(lines));
    }
    case DRIP:
        a.text = sane;
        // At this pace an answer of 100 bytes takes from 2 to 25 seconds.
        a.dripms = c.between(20, 250);
        return a;
    case STOPREADING:
        a.text = sane.substr(0, c.below((unsigned)sane.size() + 1));
        a.after = peeranswer::STALL;
        return a;
    case NAMELESS:
    case NAMELESSOUTPUT:
        return textanswer(nameless(lines, c));
    case ENDLESS:
    case ENDLESSOUTPUTS:
        return endless(lines, word, c);
    // The classes for the whole round end here; makeplan puts none of them into a mutation.
    default:
        return textanswer(sane);
    }
}

std::string shown(const std::string &text, size_t limit)
{
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; i++) {
        // Unsigned, because a negative char would pass for a control byte and print as more than
        // two hex digits. The backslash is doubled so that a real newline, shown as \n, differs
        // from a backslash followed by an n.
        unsigned char b = (unsigned char)text[i];
        if (b == '\n')
            out += "\\n";
        else if (b == '\\')
            out += "\\\\";
        else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else
            out += (char)b;
    }
    // limit counts bytes of the original, so 400 of them can grow to 1600 characters when all are
    // escaped. The size told is that of the whole text.
    if (text.size() > limit) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}
