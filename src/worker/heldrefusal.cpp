/*
 * Keeps a single refusal text in static storage, where a later one overwrites it; held alone says
 * whether heldtext counts, so taking or forgetting it only resets the flag.
 */
#include "heldrefusal.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

static bool held;
static fixedstr heldtext;

bool mpdholdrefusal(mpd_connection *conn)
{
    if (mpd_connection_get_error(conn) != MPD_ERROR_SERVER) return false;
    const char *message = mpd_connection_get_error_message(conn);
    // Copied ahead of the clear, which ends the life of the message.
    fixedstrcopy(heldtext, message ? message : "unknown");
    held = mpd_connection_clear_error(conn);
    return held;
}

void mpdholdrefusaltext(const char *text)
{
    /* an error line without a text ("ACK [5@0] {x}") has none to give */
    fixedstrcopy(heldtext, text ? text : "unknown");
    held = true;
}

bool mpdtakerefusal(fixedstr &text)
{
    if (!held) return false;
    memcpy(text, heldtext, FIXEDSTR_SIZE);
    held = false;
    return true;
}

void mpdforgetrefusal()
{
    held = false;
}

}
