/*
 * Recognises the console line that ends a connect, and keeps the host printing until the session's
 * connecting flag drops or the limit passes.
 */
#include "connectwait.h"

#include "output.h"

bool endsconnect(const std::string &line)
{
    return line.find("successfully connected to mpd ") != std::string::npos ||
           (line.find("connection to mpd ") != std::string::npos && line.find(" failed (") != std::string::npos) ||
           line.find("couldn't create mpd_connection resource") != std::string::npos;
}

void waitconnectend(session &s)
{
    if (!s.connecting) return;
    if (printfor(s, CONNECT_WAIT_MS, [&] { return !s.connecting; })) return;
    // Cleared after a time-out too, so the next call doesn't wait another 7 s.
    s.connecting = false;
    printnote(s, "the connect has not ended within " + std::to_string(CONNECT_WAIT_MS / 1000) +
                     " s; reading requests");
}
