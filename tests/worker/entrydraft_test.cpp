/* The queue entry gathered from a listing's lines against the song that
   libmpdclient's own parser builds from the same lines: the same id,
   duration, file and first values of the six tags, for the lines real
   servers send and for odd ones. */
#include "shell/queueentry.h"
#include "worker/queue/entrydraft.h"
#include "worker/queue/entrytags.h"

#include <gtest/gtest.h>
#include <mpd/client.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace melodeck;

namespace {

typedef std::vector<std::pair<std::string, std::string>> lines;

std::string show(const char *text)
{
    return text ? "[" + std::string(text) + "]" : "(none)";
}

/* Both from the lines of one song, its "file" line first as a listing
   has it; every difference is a failure. */
void expectsame(const lines &song, const char *uri = "music/x.flac")
{
    mpd_pair file = {"file", uri};
    mpd_song *reference = mpd_song_begin(&file);
    mpdentrydraft *draft = new mpdentrydraft;
    mpddraftbegin(*draft);
    mpddraftfeed(*draft, &file);
    for (const auto &l : song) {
        mpd_pair pair = {l.first.c_str(), l.second.c_str()};
        mpd_song_feed(reference, &pair);
        mpddraftfeed(*draft, &pair);
    }
    mpdentry *entry = mpddraftfinish(*draft);
    std::string what;
    for (const auto &l : song) what += l.first + ": " + l.second + "\n";
    EXPECT_EQ(entry->id, mpd_song_get_id(reference)) << what;
    EXPECT_EQ(entry->duration, mpd_song_get_duration(reference)) << what;
    EXPECT_EQ(show(mpdentryfile(*entry)), show(mpd_song_get_uri(reference))) << what;
    for (mpd_tag_type tag : MPDENTRY_TAGTYPES) {
        const char *want = mpd_song_get_tag(reference, tag, 0);
        EXPECT_EQ(show(mpdentrytag(*entry, tag)), show(want && want[0] ? want : nullptr))
            << mpd_tag_name(tag) << " of " << what;
    }
    /* the extra tags the formats show, and none of the others */
    for (int i = 0; i < MPDENTRY_EXTRAS; i++) {
        mpd_tag_type tag = MPDENTRY_EXTRATYPES[i];
        const char *want = mpdentryextras & (1u << i) ? mpd_song_get_tag(reference, tag, 0) : nullptr;
        EXPECT_EQ(show(mpdentrytag(*entry, tag)), show(want && want[0] ? want : nullptr))
            << mpd_tag_name(tag) << " of " << what << " keeping " << mpdentryextras;
    }
    mpdentryfree(entry);
    delete draft;
    mpd_song_free(reference);
}

}

TEST(entrydraft, readsasongasthelibrarydoes)
{
    const lines cases[] = {
        /* a song as mpd 0.23 lists it */
        {{"Last-Modified", "2026-01-02T03:04:05Z"}, {"Format", "8000:16:1"}, {"Artist", "Bj\xC3\xB6rk"},
         {"Title", "J\xC3\xB3ga"}, {"Album", "Homogenic"}, {"Track", "2"}, {"Genre", "Pop"}, {"Comment", "c"},
         {"Time", "300"}, {"duration", "300.000"}, {"Pos", "1"}, {"Id", "2"}},
        {},
        {{"Time", "200"}, {"duration", "605.4"}},
        {{"duration", "605.5"}},
        {{"duration", "605.499"}},
        {{"Time", "0"}, {"duration", "12.7"}},
        {{"Time", "abc"}, {"Time", "7"}},
        {{"Time", "7"}, {"Time", "9x"}},
        {{"Time", "-5"}},
        {{"duration", "1e3"}},
        {{"duration", "nan"}},
        {{"Time", ""}, {"duration", ""}, {"Id", ""}},
        {{"Id", "42"}, {"Id", "43"}},
        {{"Id", "42"}, {"Id", "x"}},
        {{"Id", "-1"}},
        /* first values, empty values, names not kept or not exactly a tag's */
        {{"Artist", "One"}, {"Artist", "Two"}},
        {{"Artist", ""}, {"Artist", "B"}},
        {{"artist", "low"}, {"ARTIST", "up"}, {"AlbumArtist", "aa"}, {"ArtistSort", "s"}},
        {{"Title", ""}, {"Comment", ""}, {"Genre", ""}, {"Track", ""}, {"Album", ""}},
        {{"Genre", "Rock"}, {"Genre", "Pop"}, {"Track", "3/12"}, {"Comment", "x y"}},
        {{"Title", std::string(4000, 't')}},
        {{"Album", "\xE6\x97\xA5\xE6\x9C\xAC"}, {"Comment", "\xF0\x9F\x8E\xB5"}},
    };
    for (const lines &song : cases) expectsame(song);
    /* what an untagged song or a stream is known by */
    for (const char *uri : {"Caf\xC3\xA9/02 \xE6\x97\xA5.flac", "http://127.0.0.1:8000/radio?x=1&y=2", "a"})
        expectsame({{"Title", "T"}}, uri);
}

/* The extra tags as the formats in use want them kept: the first value
   of each of those, none of the rest. */
TEST(entrydraft, keepstheextratagstheformatsshow)
{
    const lines cases[] = {
        {{"Artist", "Bj\xC3\xB6rk"}, {"Date", "1997-09-22"}, {"AlbumArtist", "Bj\xC3\xB6rk"}, {"Disc", "1/2"},
         {"Composer", "Sj\xC3\xB3n"}, {"Title", "J\xC3\xB3ga"}},
        {{"Date", ""}, {"Date", "2001"}, {"Composer", "One"}, {"Composer", "Two"}, {"Disc", "3"}, {"Disc", "4"}},
        {{"date", "low"}, {"DATE", "up"}, {"Dates", "x"}, {"Discs", "y"}, {"Composers", "z"}, {"AlbumArtists", "w"}},
        {{"AlbumArtistSort", "s"}, {"AlbumArtist", ""}, {"ComposerSort", "c"}, {"OriginalDate", "1990"}},
        {{"Composer", std::string(4000, 'c')}, {"Date", "\xE6\x97\xA5"}},
        {},
    };
    for (unsigned keep : {0u, (unsigned)MPDENTRY_DATE, (unsigned)(MPDENTRY_ALBUMARTIST | MPDENTRY_COMPOSER), 15u}) {
        mpdentryextras = keep;
        for (const lines &song : cases) expectsame(song);
    }
    mpdentryextras = 0;
}

/* Random songs from the names and values above, in any order and any
   number. */
TEST(entrydraft, randomsongsreadalike)
{
    const char *names[] = {"Artist", "Title", "Album", "Comment", "Track", "Genre", "Time", "duration", "Id",
                           "Pos",    "Prio",  "artist", "Last-Modified", "Name", "AlbumArtist"};
    const char *values[] = {"", "0", "1", "17", "180", "-3", "2.5", "999.999", "x", "Bj\xC3\xB6rk", "a b c",
                            "4000000", "12abc"};
    std::mt19937 rng(18);
    for (int round = 0; round < 2000; round++) {
        lines song;
        int n = (int)(rng() % 12);
        for (int i = 0; i < n; i++) {
            std::string name = names[rng() % (sizeof names / sizeof names[0])];
            std::string value = values[rng() % (sizeof values / sizeof values[0])];
            /* a negative "duration" is the one value read differently
               (durationoutofrange) */
            if (name == "duration" && value[0] == '-') value = value.substr(1);
            song.push_back({name, value});
        }
        expectsame(song);
    }
}

/* A "duration" that no unsigned count of milliseconds holds: the library
   converts it with undefined behaviour (a negative one comes out as some
   49 days); the record counts it as none. */
TEST(entrydraft, durationoutofrange)
{
    for (const char *value : {"-3", "-0.5", "4294967.296", "1e300"}) {
        mpdentrydraft *draft = new mpdentrydraft;
        mpddraftbegin(*draft);
        mpd_pair pair = {"duration", value};
        mpddraftfeed(*draft, &pair);
        mpdentry *entry = mpddraftfinish(*draft);
        EXPECT_EQ(entry->duration, 0u) << value;
        mpdentryfree(entry);
        delete draft;
    }
}

/* One draft serves a whole listing: nothing of a song stays for the
   next. */
TEST(entrydraft, beginforgetsthesongbefore)
{
    mpdentrydraft *draft = new mpdentrydraft;
    mpddraftbegin(*draft);
    mpd_pair first[] = {{"file", "a.flac"}, {"Artist", "A"}, {"Title", "T"}, {"Time", "5"}, {"Id", "9"}};
    for (mpd_pair &p : first) mpddraftfeed(*draft, &p);
    mpdentryfree(mpddraftfinish(*draft));
    mpddraftbegin(*draft);
    mpd_pair second = {"Album", "B"};
    mpddraftfeed(*draft, &second);
    mpdentry *entry = mpddraftfinish(*draft);
    EXPECT_EQ(entry->id, 0u);
    EXPECT_EQ(entry->duration, 0u);
    EXPECT_EQ(mpdentrytag(*entry, MPD_TAG_ARTIST), nullptr);
    EXPECT_EQ(mpdentrytag(*entry, MPD_TAG_TITLE), nullptr);
    EXPECT_EQ(mpdentryfile(*entry), nullptr);
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_ALBUM)), "[B]");
    mpdentryfree(entry);
    delete draft;
}
