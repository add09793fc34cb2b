/*
 * Builds a queue in two states, before and after another client's edits, and answers MPD request
 * lines from whichever state holds at the moment. makeworld draws both states and the switching
 * point from one chance; world::answer splits a line into words and chooses the reply by the
 * first. Only a status request changes the world, so the replies between two of them describe the
 * same queue. The helpers in the unnamed namespace write songs and states as "name: value" lines,
 * and answer closes each reply with OK or an ACK line.
 */
#include "hostileworld.h"

#include <algorithm>
#include <stdlib.h>

namespace hostile {

namespace {

const char STAMP[] = "Last-Modified: 2026-01-02T03:04:05Z\n";

worldsong newsong(unsigned id, chance &c)
{
    // The bytes are UTF-8. A hex escape takes in every hex digit after it, so the "a" following
    // \xA7 has to be written \x61.
    static const char *const artists[] = {"Les \xC3\x89toiles", "Bj\xC3\xB6rk Ensemble",
                                          "Jo\xC3\xA3o A\xC3\xA7\x61\xC3\xAD", "Plain Band"};
    static const char *const albums[] = {"Caf\xC3\xA9 Cr\xC3\xA8me", "Nordlys", "Praia", "Singles"};
    worldsong s;
    s.id = id;
    s.file = "q/" + std::to_string(id) + "-song.flac";
    s.title = "Title " + std::to_string(id);
    s.artist = artists[c.below(4)];
    s.album = albums[c.below(4)];
    s.seconds = c.between(1, 600);
    return s;
}

// The closing OK is left to the caller, so that several songs can be joined in one reply. The
// position is passed in because a worldsong doesn't hold it.
std::string songtext(const worldsong &s, int pos)
{
    return "file: " + s.file + "\n" + STAMP + "Artist: " + s.artist + "\nTitle: " + s.title + "\nAlbum: " + s.album +
           "\nTime: " + std::to_string(s.seconds) + "\nduration: " + std::to_string(s.seconds) + ".000\nPos: " +
           std::to_string(pos) + "\nId: " + std::to_string(s.id) + "\n";
}

// The version is an argument, not q.version, because under churn the version told runs ahead of
// the queue's own.
std::string statustext(const worldqueue &q, unsigned version)
{
    std::string t = "volume: 50\nrepeat: 0\nrandom: 0\nsingle: 0\nconsume: 0\nplaylist: " + std::to_string(version) +
                    "\nplaylistlength: " + std::to_string(q.songs.size()) + "\nmixrampdb: 0.000000\n";
    if (q.current < 0) return t + "state: stop\nOK\n";
    const worldsong &s = q.songs[q.current];
    t += "state: play\nsong: " + std::to_string(q.current) + "\nsongid: " + std::to_string(s.id) + "\ntime: 12:" +
         std::to_string(s.seconds) + "\nelapsed: 12.000\nbitrate: 320\nduration: " + std::to_string(s.seconds) +
         ".000\naudio: 44100:16:2\n";
    // The last song has no successor, so both lines are left out for it.
    if ((size_t)q.current + 1 < q.songs.size())
        t += "nextsong: " + std::to_string(q.current + 1) + "\nnextsongid: " +
             std::to_string(q.songs[q.current + 1].id) + "\n";
    return t + "OK\n";
}

/* "a:b" (b may be left out: to the end) or "a" alone. */
bool readrange(const std::string &text, size_t length, size_t &from, size_t &to)
{
    char *end;
    unsigned long a = strtoul(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    from = a;
    to = a + 1;
    // With a queue of 9, "4" gives 4 to 5, "4:7" gives 4 to 7 and "4:" gives 4 to 9. The end is
    // exclusive and may lie past the queue; answer cuts it down.
    if (*end == ':') {
        const char *b = end + 1;
        to = *b ? strtoul(b, &end, 10) : length;
    }
    return true;
}

}

std::vector<std::string> requestwords(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            i++;
            continue;
        }
        std::string w;
        // A quoted word is kept even when empty: lsinfo "" gives two words, the second of them
        // empty. A backslash inside the quotes makes the next character literal, so an escaped
        // quote doesn't end the word.
        if (line[i] == '"') {
            for (i++; i < line.size() && line[i] != '"'; i++) {
                if (line[i] == '\\' && i + 1 < line.size()) i++;
                w += line[i];
            }
            i++;
        } else {
            while (i < line.size() && line[i] != ' ') w += line[i++];
        }
        words.push_back(w);
    }
    return words;
}

std::vector<std::string> worldfiles(const worldqueue &q)
{
    std::vector<std::string> files;
    for (const worldsong &s : q.songs) files.push_back(s.file);
    return files;
}

world makeworld(chance &c, int maxlength)
{
    world w;
    // The counter runs on through the edits below, so an added song never takes the id of an
    // earlier one, not even of a deleted one.
    unsigned id = (unsigned)c.between(1, 50);
    int length = c.between(0, maxlength);
    for (int i = 0; i < length; i++) w.before.songs.push_back(newsong(id++, c));
    // Starting at 2 leaves 0 free to mean "no status yet" in told, and puts a change list since 0
    // or 1 before both states, which gives the whole queue.
    w.before.version = (unsigned)c.between(2, 5000);
    w.before.current = length ? c.between(-1, length - 1) : -1;

    /* another client's edits, one to four of them */
    std::vector<worldsong> q = w.before.songs;
    for (int edits = c.between(1, 4); edits > 0; edits--) {
        switch (c.below(6)) {
        case 0:
            if (!q.empty()) q.erase(q.begin() + c.below((unsigned)q.size()));
            break;
        case 1:
            q.insert(q.begin() + c.below((unsigned)q.size() + 1), newsong(id++, c));
            break;
        case 2:
            if (q.size() > 1) {
                unsigned from = c.below((unsigned)q.size()), to = c.below((unsigned)q.size());
                worldsong s = q[from];
                q.erase(q.begin() + from);
                // The place counts in the queue already shortened by the erase: of 3 songs, moving
                // 0 to 2 inserts at the end of the remaining 2.
                q.insert(q.begin() + to, s);
            }
            break;
        case 3:
            if (q.size() > 1) std::swap(q[c.below((unsigned)q.size())], q[c.below((unsigned)q.size())]);
            break;
        case 4:
            // Id and file stay the same, so the title is the only sign of this edit; the change
            // lists compare titles for that reason.
            if (!q.empty()) q[c.below((unsigned)q.size())].title += " (live)";
            break;
        default:
            for (int n = c.between(1, 3); n > 0; n--) q.push_back(newsong(id++, c));
            break;
        }
    }
    w.after.songs = q;
    /* mostly the step of one edit, at times of many (an add of a folder
       takes one step per song) */
    w.afterstep = c.onein(4) ? (unsigned)c.between(3, 200) : (unsigned)c.between(1, 2);
    w.after.version = w.before.version + w.afterstep;
    w.after.current = q.empty() ? -1 : c.between(-1, (int)q.size() - 1);
    w.switchat = c.between(1, 6);
    return w;
}

std::string world::describe() const
{
    return "queue of " + std::to_string(before.songs.size()) + " at version " + std::to_string(before.version) +
           ", of " + std::to_string(after.songs.size()) + " at " + std::to_string(afterstep) +
           " version(s) more from status " + std::to_string(switchat) + (churn ? ", a version more each status" : "");
}

std::string world::answer(const std::string &line)
{
    std::vector<std::string> words = requestwords(line);
    if (words.empty()) return "OK\n";
    const std::string &cmd = words[0];
    if (cmd == "status") {
        if (told == 0) told = before.version;
        // The count stops once switched. With version 10, switchat 3 and afterstep 2 the statuses
        // tell 10, 10, 12; under churn they tell 11, 12, 14, then 15.
        if (!switched && ++statuses >= switchat) {
            switched = true;
            after.version = told + afterstep;
            told = after.version;
        } else if (churn) {
            told++;
        }
        // now() is read after the switch, so the status that first tells the new version also
        // describes the new queue.
        return statustext(now(), told);
    }
    const worldqueue &q = now();
    if (cmd == "currentsong")
        return q.current < 0 ? "OK\n" : songtext(q.songs[q.current], q.current) + "OK\n";
    if (cmd == "playlistinfo" || cmd == "plchanges" || cmd == "plchangesposid") {
        size_t from = 0, to = q.songs.size();
        size_t rangeat = cmd == "playlistinfo" ? 1 : 2;
        if (words.size() > rangeat && !readrange(words[rangeat], q.songs.size(), from, to))
            return "ACK [2@0] {" + cmd + "} Integer or range expected\n";
        // In a queue of 5, playlistinfo "5:" is an empty list, while "5" and "5:9" are errors; a
        // change list starting at 5 is just empty.
        if (from > q.songs.size() || (cmd == "playlistinfo" && words.size() > 1 && from == q.songs.size() && to > from))
            return "ACK [2@0] {" + cmd + "} Bad song index\n";
        to = std::min(to, q.songs.size());
        /* Since a version of the queue that stands: nothing; since the
           version before the edits: what they changed; since any other
           (older, or unknown): everything. */
        unsigned since = cmd == "playlistinfo" || words.size() < 2 ? 0 : (unsigned)strtoul(words[1].c_str(), 0, 10);
        bool standing = since >= q.version;
        // The range takes in the versions churn told before the switch. With versions 10 and 14,
        // since 12 gives the edits, since 9 everything, since 14 or later nothing.
        bool edited = switched && since >= before.version && since < after.version;
        std::string out;
        for (size_t p = from; p < to; p++) {
            const worldsong &s = q.songs[p];
            if (cmd != "playlistinfo") {
                if (standing) break;
                // Songs are compared by position. After A, B, C loses B, only C at position 1 is
                // listed; the lost tail shows only in the playlistlength of the status.
                if (edited && p < before.songs.size() && before.songs[p].id == s.id &&
                    before.songs[p].title == s.title)
                    continue;
            }
            if (cmd == "plchangesposid")
                out += "cpos: " + std::to_string(p) + "\nId: " + std::to_string(s.id) + "\n";
            else
                out += songtext(s, (int)p);
        }
        return out + "OK\n";
    }
    if (cmd == "playlistid") {
        // A missing or non-numeric id becomes 0, which no song has since ids start at 1, so the
        // reply is the ACK.
        unsigned id = words.size() > 1 ? (unsigned)strtoul(words[1].c_str(), 0, 10) : 0;
        for (size_t p = 0; p < q.songs.size(); p++)
            if (q.songs[p].id == id) return songtext(q.songs[p], (int)p) + "OK\n";
        return "ACK [50@0] {playlistid} No such song\n";
    }
    if (cmd == "outputs")
        return "outputid: 0\noutputname: null\nplugin: null\noutputenabled: 1\n"
               "outputid: 1\noutputname: Kopfh\xC3\xB6rer\nplugin: null\noutputenabled: 0\n"
               "attribute: allowed_formats=\nOK\n";
    if (cmd == "lsinfo") {
        if (words.size() < 2 || words[1].empty() || words[1] == "/")
            return std::string("directory: extra\n") + STAMP + "file: lib/root-1.flac\n" + STAMP +
                   "Title: Root One\nTime: 90\nfile: lib/root-2.flac\n" + STAMP + "playlist: mix\n" + STAMP + "OK\n";
        if (words[1] == "extra")
            return std::string("file: extra/e-1.flac\n") + STAMP + "Artist: Plain Band\nTitle: Extra\nOK\n";
        return "ACK [50@0] {lsinfo} No such directory\n";
    }
    if (cmd == "list") {
        std::string tag = words.size() > 1 ? words[1] : "";
        if (tag == "Artist" || tag == "artist")
            return "Artist: Les \xC3\x89toiles\nArtist: Bj\xC3\xB6rk Ensemble\nArtist: Plain Band\nArtist: "
                   "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\nOK\n";
        return "Album: Caf\xC3\xA9 Cr\xC3\xA8me\nAlbum: Nordlys\nAlbum: Praia\nOK\n";
    }
    if (cmd == "listplaylists")
        return std::string("playlist: mix\n") + STAMP + "playlist: Soir\xC3\xA9" "e\n" + STAMP + "playlist: road\n" +
               STAMP + "OK\n";
    if (cmd == "update") return "updating_db: 1\nOK\n";
    // Other commands are accepted without effect: playing, adding or deleting doesn't alter this
    // queue, which changes only at the switch.
    return "OK\n";
}

}
