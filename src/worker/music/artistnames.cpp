/*
 * Asks for the values of all the wanted tags in one command list, then reads the answers in the
 * same order, keeping a copy of each value that matches. The comparison is exact, folded whole or
 * folded anywhere, as the mpdartistmatch was made.
 */
#include "artistnames.h"

#include "queueedit.h"
#include "worker/idlewait.h"
#include "worker/request.h"

#include <mpd/client.h>
#include <string.h>

namespace melodeck {

mpdartistmatch::mpdartistmatch(const char *exactname, const char *typedtext, bool anywhere)
    : exact(exactname), contains(anywhere)
{
    // With an exact name the needle is never compared, so typedtext is not read and may be null.
    mpdfoldneedle(typed, exact ? "" : typedtext);
}

bool mpdartistmatch::matches(const char *value) const
{
    /* the songs without the tag are one empty value */
    if (!value[0]) return false;
    if (exact) return strcmp(value, exact) == 0;
    if (!contains) return mpdfoldedequals(value, typed);
    const unsigned char *v = (const unsigned char *)value;
    return mpdfoldedcontains(v, v + strlen(value), typed);
}

void mpdfreeartistnames(vector<mpdartistname> &names)
{
    while (!names.empty()) delete[] names.pop().name;
}

bool mpdfindartistnames(mpd_connection *conn, const mpdartistmatch &match, const mpd_tag_type *tags, int ntags,
                        vector<mpdartistname> &names)
{
    if (!mpd_command_list_begin(conn, true)) return false;
    for (int t = 0; t < ntags; t++)
        if (!mpd_search_db_tags(conn, tags[t]) || !mpd_search_commit(conn)) return false;
    /* It may be the first request after the idle wait. */
    if (!mpd_command_list_end(conn) || !mpdidleanswered(conn)) return false;
    unsigned pairs = 0;
    for (int t = 0; t < ntags; t++) {
        while (mpd_pair *pair = mpdrecvlistpair(conn, mpd_tag_name(tags[t]), pairs)) {
            // Past the limit the pairs are still received and returned, only not kept: the rest of
            // the answer must be read before the next one.
            if (names.length() < MPDARTIST_NAMESMAX && match.matches(pair->value)) {
                size_t n = strlen(pair->value);
                // The copy, with its terminating NUL, outlives the pair and belongs to names from
                // here on.
                mpdartistname found = {tags[t], new char[n + 1]};
                memcpy(found.name, pair->value, n + 1);
                names.add(found);
            }
            mpd_return_pair(conn, pair);
        }
        // Steps over this tag's list_OK to the next tag's values.
        if (!mpd_response_next(conn)) return false;
    }
    return mpdfinish(conn);
}

}
