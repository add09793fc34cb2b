#include "peerreplies.h"

#include <algorithm>

using namespace testsupport;

std::string songs(int first, int count, int seconds)
{
    std::string out;
    for (int i = first; i < first + count; i++) {
        out += "file: song" + std::to_string(i) + ".flac\n";
        out += "Last-Modified: 2026-01-02T03:04:05Z\n";
        out += "Time: " + std::to_string(seconds) + "\n";
        out += "duration: " + std::to_string(seconds) + ".000\n";
        out += "Title: title " + std::to_string(i) + "\n";
        out += "Pos: " + std::to_string(i) + "\n";
        out += "Id: " + std::to_string(i + 1) + "\n";
    }
    // No closing "OK": the caller appends it, which lets a listing be joined with other text.
    return out;
}

std::string status(int version, int length, int pos, int seconds)
{
    std::string f = "playlist: " + std::to_string(version) + "\nplaylistlength: " + std::to_string(length) + "\n";
    // With pos negative the reply names neither a state nor a song.
    if (pos >= 0)
        f += "state: play\nsong: " + std::to_string(pos) + "\nsongid: " + std::to_string(pos + 1) +
             "\ntime: 0:" + std::to_string(seconds) + "\nelapsed: 0.000\nduration: " + std::to_string(seconds) +
             ".000\n";
    return scriptedpeer::statusreply(f);
}

std::string errorline(int code, const std::string &text)
{
    return plugintext("mpd command error (cmd: " + std::to_string(code) + ") (" + text + ")");
}

bool connectpeer(testhost &host, const scriptedpeer &peer, int length)
{
    /* The connect's traffic ends with the outputs, read once the first
       refresh has stored its state: a request sent before they are asked
       for would find them among its own lines. */
    size_t from = peer.received().size();
    return host.connect(peer.connectvalue()) && host.waitrefreshed(50, length) && peer.waitreceived("outputs", from);
}

std::vector<std::string> commandssince(const scriptedpeer &peer, size_t from)
{
    std::vector<std::string> received = peer.received(), out;
    received.erase(received.begin(), received.begin() + std::min(from, received.size()));
    std::vector<std::string> all = scriptedpeer::withoutrefreshes(received);
    for (size_t i = 0; i < all.size(); i++)
        /* the outputs are the refresh's own too: listed once connected,
           after the first refresh's swap, which may come after the
           caller's mark */
        if (all[i] != "status" && all[i] != "currentsong" && all[i].rfind("playlistinfo", 0) != 0 &&
            all[i].rfind("idle", 0) != 0 && all[i] != "noidle" && all[i] != "outputs")
            out.push_back(all[i]);
    return out;
}
