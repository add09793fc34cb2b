/* The cached queue's record: what it keeps, what it answers for tags it
   does not keep, and the cut of a value longer than any answer line. */
#include "shell/queueentry.h"

#include <gtest/gtest.h>
#include <mpd/client.h>

#include <string>
#include <vector>

using namespace melodeck;

namespace {

std::string show(const char *text)
{
    return text ? "[" + std::string(text) + "]" : "(none)";
}

}

TEST(queueentry, keepsiddurationandsixtags)
{
    const char *tags[MPDENTRY_TAGS] = {"Bj\xC3\xB6rk", "J\xC3\xB3ga", "Homogenic", nullptr, "", "Pop"};
    mpdentry *entry = mpdentrypack(4000000000u, 300, tags, "Caf\xC3\xA9/j\xC3\xB3ga.flac");
    EXPECT_EQ(entry->id, 4000000000u);
    EXPECT_EQ(show(mpdentryfile(*entry)), "[Caf\xC3\xA9/j\xC3\xB3ga.flac]");
    EXPECT_EQ(entry->duration, 300u);
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_ARTIST)), "[Bj\xC3\xB6rk]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_TITLE)), "[J\xC3\xB3ga]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_ALBUM)), "[Homogenic]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_COMMENT)), "(none)");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_TRACK)), "(none)"); /* empty counts as none */
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_GENRE)), "[Pop]");
    /* tags the record does not keep */
    for (mpd_tag_type t : {MPD_TAG_ALBUM_ARTIST, MPD_TAG_NAME, MPD_TAG_DATE, MPD_TAG_COMPOSER, MPD_TAG_UNKNOWN})
        EXPECT_EQ(mpdentrytag(*entry, t), nullptr) << t;
    mpdentryfree(entry);
    /* no file known, or an empty one */
    for (const char *file : {(const char *)nullptr, ""}) {
        entry = mpdentrypack(1, 2, tags, file);
        EXPECT_EQ(mpdentryfile(*entry), nullptr);
        EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_GENRE)), "[Pop]");
        mpdentryfree(entry);
    }
}

TEST(queueentry, fromthelibrarysong)
{
    mpd_pair file = {"file", "a.flac"};
    mpd_song *song = mpd_song_begin(&file);
    mpd_pair pairs[] = {{"Artist", "One"}, {"Artist", "Two"}, {"Comment", "live"}, {"Track", "7"},
                        {"duration", "61.600"}, {"Id", "12"}, {"Name", "not kept"}};
    for (mpd_pair &p : pairs) mpd_song_feed(song, &p);
    mpdentry *entry = mpdentryfromsong(song);
    mpd_song_free(song);
    EXPECT_EQ(entry->id, 12u);
    EXPECT_EQ(entry->duration, 62u);
    EXPECT_EQ(show(mpdentryfile(*entry)), "[a.flac]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_ARTIST)), "[One]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_TITLE)), "(none)");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_COMMENT)), "[live]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_TRACK)), "[7]");
    mpdentryfree(entry);
}

/* Only a value past any answer line libmpdclient accepts is cut, and never
   inside a character, so every offset fits the record. */
TEST(queueentry, overlongvaluesarecutatacharacter)
{
    std::string ascii(MPDENTRY_TAGMAX + 50, 'a');
    std::string accented; /* two-byte characters, the limit falls inside one */
    while (accented.size() < (size_t)MPDENTRY_TAGMAX + 50) accented += "\xC3\xA9";
    std::string fits(MPDENTRY_TAGMAX, 'f');
    const char *tags[MPDENTRY_TAGS] = {ascii.c_str(), accented.c_str(), fits.c_str(),
                                       ascii.c_str(), accented.c_str(), fits.c_str()};
    /* the file last, as long as the longest: seven texts at the limit */
    mpdentry *entry = mpdentrypack(1, 2, tags, accented.c_str());
    EXPECT_EQ(std::string(mpdentryfile(*entry)), accented.substr(0, MPDENTRY_TAGMAX - 1));
    EXPECT_EQ(std::string(mpdentrytag(*entry, MPD_TAG_ARTIST)), ascii.substr(0, MPDENTRY_TAGMAX));
    EXPECT_EQ(std::string(mpdentrytag(*entry, MPD_TAG_TITLE)), accented.substr(0, MPDENTRY_TAGMAX - 1));
    EXPECT_EQ(std::string(mpdentrytag(*entry, MPD_TAG_ALBUM)), fits);
    EXPECT_EQ(std::string(mpdentrytag(*entry, MPD_TAG_COMMENT)), ascii.substr(0, MPDENTRY_TAGMAX));
    EXPECT_EQ(std::string(mpdentrytag(*entry, MPD_TAG_TRACK)), accented.substr(0, MPDENTRY_TAGMAX - 1));
    EXPECT_EQ(std::string(mpdentrytag(*entry, MPD_TAG_GENRE)), fits);
    mpdentryfree(entry);
}

/* The extra tags, found behind the last text before them whichever that
   is: the file, the last of the six, or none at all; also past the 16 bits
   of the offsets, behind seven texts at the limit. */
TEST(queueentry, keepstheextratagsgiven)
{
    std::string longest(MPDENTRY_TAGMAX + 10, 'x');
    std::string composer(MPDENTRY_TAGMAX + 10, 'c');
    const char *six[MPDENTRY_TAGS] = {"Bj\xC3\xB6rk", "J\xC3\xB3ga", "Homogenic", "", "2", "Pop"};
    const char *lastonly[MPDENTRY_TAGS] = {"Bj\xC3\xB6rk", nullptr, nullptr, nullptr, nullptr, "Pop"};
    const char *none[MPDENTRY_TAGS] = {};
    const char *full[MPDENTRY_TAGS] = {longest.c_str(), longest.c_str(), longest.c_str(),
                                       longest.c_str(), longest.c_str(), longest.c_str()};
    struct extracase {
        const char *what;
        const char *const *tags;
        const char *file;
        std::vector<const char *> extras; /* date, album artist, disc, composer */
        unsigned kept;
    } cases[] = {
        {"behind the file", six, "a.flac", {"1997-09-22", nullptr, "1/2", "Sj\xC3\xB3n"},
         MPDENTRY_DATE | MPDENTRY_DISC | MPDENTRY_COMPOSER},
        {"behind the last tag", lastonly, nullptr, {"", "Bj\xC3\xB6rk", nullptr, nullptr}, MPDENTRY_ALBUMARTIST},
        {"alone", none, nullptr, {"2005", "Sigur R\xC3\xB3s", "2", "Hildur"}, 15},
        {"behind seven texts at the limit", full, longest.c_str(), {"1996", nullptr, nullptr, composer.c_str()},
         MPDENTRY_DATE | MPDENTRY_COMPOSER},
        {"none given", six, "a.flac", {nullptr, nullptr, nullptr, nullptr}, 0},
    };
    for (const extracase &c : cases) {
        SCOPED_TRACE(c.what);
        mpdentry *entry = mpdentrypack(7, 60, c.tags, c.file, c.extras.data());
        EXPECT_EQ(entry->extras, c.kept);
        for (int i = 0; i < MPDENTRY_EXTRAS; i++) {
            const char *given = c.extras[i];
            std::string want = given && given[0] ? std::string(given).substr(0, MPDENTRY_TAGMAX) : "";
            EXPECT_EQ(show(mpdentrytag(*entry, MPDENTRY_EXTRATYPES[i])), want.empty() ? "(none)" : "[" + want + "]")
                << mpd_tag_name(MPDENTRY_EXTRATYPES[i]);
        }
        /* the six and the file as they would be without the extras */
        for (int i = 0; i < MPDENTRY_TAGS; i++) {
            const char *given = c.tags[i];
            std::string want = given && given[0] ? std::string(given).substr(0, MPDENTRY_TAGMAX) : "";
            EXPECT_EQ(show(mpdentrytag(*entry, MPDENTRY_TAGTYPES[i])), want.empty() ? "(none)" : "[" + want + "]");
        }
        EXPECT_EQ(show(mpdentryfile(*entry)),
                  c.file ? "[" + std::string(c.file).substr(0, MPDENTRY_TAGMAX) + "]" : "(none)");
        EXPECT_EQ(mpdentrytag(*entry, MPD_TAG_NAME), nullptr);
        mpdentryfree(entry);
    }
}

TEST(queueentry, thelibrarysongwithitsextratags)
{
    mpd_pair file = {"file", "a.flac"};
    mpd_song *song = mpd_song_begin(&file);
    mpd_pair pairs[] = {{"Title", "Sieben"}, {"Date", "1996-11"}, {"Composer", "Hildur"}, {"Composer", "Other"},
                        {"Disc", "2"}};
    for (mpd_pair &p : pairs) mpd_song_feed(song, &p);
    mpdentry *entry = mpdentryfromsong(song);
    mpd_song_free(song);
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_DATE)), "[1996-11]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_COMPOSER)), "[Hildur]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_DISC)), "[2]");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_ALBUM_ARTIST)), "(none)");
    EXPECT_EQ(show(mpdentrytag(*entry, MPD_TAG_TITLE)), "[Sieben]");
    mpdentryfree(entry);
}

TEST(queueentry, freeentriesemptiesthearray)
{
    vector<mpdentry *> entries;
    const char *none[MPDENTRY_TAGS] = {};
    for (unsigned i = 0; i < 20; i++) entries.add(mpdentrypack(i, i, none));
    int room = entries.alen;
    mpdfreeentries(entries);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(entries.alen, room);
}
