/* "queue find" with any text over entries with any tags.  Input: lines;
   the first is the text (the sub-command's argument as typed), every later
   one a tag value, given in turn to the artist, title, album, comment,
   track and genre of one entry after another.  Every line printed must be
   well formed, the pages "queue more" shows of it too; the search must not
   read past a tag. */
#include "fuzzstate.h"

#include "shell/queueentry.h"
#include "shell/state.h"
#include "worker/music/queueedit.h"

#include <mpd/client.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsetup();
    std::string input((const char *)data, size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = input.find('\n', start);
        lines.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    static const char *const tags[] = {"Artist", "Title", "Album", "Comment", "Track", "Genre"};
    std::vector<mpd_song *> songs;
    mpd_song *song = 0;
    for (size_t i = 1; i < lines.size() && songs.size() < 64; i++) {
        size_t t = (i - 1) % 6;
        if (t == 0) {
            mpd_pair file = {"file", "f.flac"};
            song = mpd_song_begin(&file);
            songs.push_back(song);
        }
        /* A value is a C string to the library. */
        std::string value = lines[i].substr(0, lines[i].find('\0'));
        mpd_pair pair = {tags[t], value.c_str()};
        mpd_song_feed(song, &pair);
    }
    melodeck::vector<melodeck::mpdentry *> queue;
    for (mpd_song *s : songs) {
        queue.add(melodeck::mpdentryfromsong(s));
        mpd_song_free(s);
    }
    melodeck::mpdqueue.swap(queue);
    melodeck::mpdqueuefind(lines[0].c_str());
    /* the pages kept of it, to the end */
    for (int page = 0; page < 8; page++) melodeck::mpdlistmore("");
    melodeck::mpdqueue.swap(queue);
    melodeck::mpdfreeentries(queue);
    return 0;
}
