/* Song formatting: every directive, the fallbacks, the cut at the end of the
   buffer, for the current song and for queue entries. */
#include "songstate.h"

#include "fixedstr.h"
#include "mpdtypes.h"
#include "present/formatsong.h"
#include "shell/queueentry.h"
#include "shell/state.h"

#include <mpd/client.h>
#include <string.h>

using namespace melodeck;

namespace {

enum songrole {
    CURRENT, /* the very object held in connection.cursong */
    QUEUED,  /* a queue entry, while an object for the same song plays */
};

struct formatcase {
    const char *name;
    songpairs song;
    songrole role;
    unsigned elapsed;
    int playstate;
    std::string format;
    std::string expected;
    int size;
};

const songpairs FOOBAR = {{"Artist", "Foo"}, {"Title", "Bar"}, {"Album", "Baz"}, {"Time", "200"}};
const std::string LONGTITLE(40, 't');

formatcase cases[] = {
    /* The two worked examples. */
    {"currentexample", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%A - %T [%e/%t] %p%%", "Foo - Bar [1:05/3:20] 32%", 260},
    {"queueexample", FOOBAR, QUEUED, 65, MPDPLAY_PLAY, "%A - %T [%e/%t] %p%%", "Foo - Bar [0:00/3:20] 0%", 260},

    /* Tags and their fallbacks. */
    {"alltags",
     {{"Artist", "Foo"}, {"Title", "Bar"}, {"Album", "Baz"}, {"Comment", "live"}, {"Track", "7"}, {"Genre", "Jazz"}},
     CURRENT, 0, MPDPLAY_PLAY, "%A|%T|%a|%c|%n|%g", "Foo|Bar|Baz|live|7|Jazz", 260},
    {"notags", {}, CURRENT, 0, MPDPLAY_PLAY, "%A - %T", "unknown artist - unknown title", 260},
    {"notagsall", {}, QUEUED, 0, MPDPLAY_PLAY, "%A|%T|%a|%c|[%n]|[%g]",
     "unknown artist|unknown title|unknown album|no comment|[]|[]", 260},
    /* The library keeps no empty tag value: an empty line reads as absent. */
    {"emptytags", {{"Artist", ""}, {"Title", ""}, {"Track", ""}, {"Genre", ""}}, CURRENT, 0, MPDPLAY_PLAY,
     "%A - %T [%n][%g]", "unknown artist - unknown title [][]", 260},
    {"firstvalue", {{"Artist", "One"}, {"Artist", "Two"}}, CURRENT, 0, MPDPLAY_PLAY, "%A", "One", 260},
    /* The tags players sort by: nothing when absent, as track and genre. */
    {"sorttags",
     {{"Date", "1997-09-22"}, {"AlbumArtist", "Bj\xC3\xB6rk"}, {"Disc", "2"}, {"Composer", "Sj\xC3\xB3n"},
      {"Composer", "Other"}},
     CURRENT, 0, MPDPLAY_PLAY, "%d|%B|%D|%C", "1997-09-22|Bj\xF6rk|2|Sj\xF3n", 260},
    {"sorttagsqueued", {{"Date", "2005"}, {"Disc", "1/2"}}, QUEUED, 0, MPDPLAY_PLAY, "[%d][%B][%D][%C]",
     "[2005][][1/2][]", 260},
    {"sorttagsabsent", FOOBAR, QUEUED, 0, MPDPLAY_PLAY, "[%d][%B][%D][%C]", "[][][][]", 260},
    {"sorttagsoutside", {{"AlbumArtist", "\xE6\x97\xA5"}, {"Composer", "\xCE\xA9"}}, CURRENT, 0, MPDPLAY_PLAY,
     "[%B][%C]", "[][]", 260},
    /* The position from 1: a queued song's own; the current one's is the
       status's (none here). */
    {"positionqueued", {{"Pos", "4"}}, QUEUED, 0, MPDPLAY_PLAY, "%P.", "5.", 260},
    {"positioncurrent", {{"Pos", "4"}}, CURRENT, 0, MPDPLAY_PLAY, "[%P]", "[]", 260},

    /* Conversion into ISO-8859-1. */
    {"bjork", {{"Artist", "Bj\xC3\xB6rk"}}, CURRENT, 0, MPDPLAY_PLAY, "%A", "\x42\x6A\xF6\x72\x6B", 260},
    {"mixedscripts", {{"Title", "Sigur R\xC3\xB3s \xE2\x98\x85 \xC3\x81g\xC3\xA6tis"}}, CURRENT, 0, MPDPLAY_PLAY,
     "%T", "Sigur R\xF3s  \xC1g\xE6tis", 260},
    /* what ISO-8859-1 lacks, folded to what it has */
    {"folded", {{"Title", "Largo \xE2\x80\x93 \xE2\x80\x9CNov\xC3\xBD sv\xC4\x9Bt\xE2\x80\x9D\xE2\x80\xA6"}}, CURRENT, 0,
     MPDPLAY_PLAY, "%T", "Largo - \"Nov\xFD svet\"...", 260},
    {"titleoutside", {{"Title", "\xE6\x97\xA5\xE6\x9C\xAC"}}, CURRENT, 0, MPDPLAY_PLAY, "%T", "unknown title", 260},
    /* what is left of two Greek words is their blank: no name either */
    {"blankoutside", {{"Title", "\xCE\x9C\xCE\xAF \xCE\x98\xCE\xB5"}}, CURRENT, 0, MPDPLAY_PLAY, "%T", "unknown title", 260},
    {"artistoutside", {{"Artist", "\xD0\x9A\xD0\x98\xD0\x9D\xD0\x9E"}}, QUEUED, 0, MPDPLAY_PLAY, "%A",
     "unknown artist", 260},
    {"albumcommentoutside", {{"Album", "\xE2\x82\xAC"}, {"Comment", "\xF0\x9F\x8E\xB5"}}, CURRENT, 0, MPDPLAY_PLAY,
     "%a|%c", "unknown album|no comment", 260},
    {"genreoutside", {{"Genre", "\xCE\xA9\xCE\xBC"}, {"Track", "\xE2\x91\xA0"}}, CURRENT, 0, MPDPLAY_PLAY,
     "[%g][%n]", "[][]", 260},

    /* The file or URL, converted like a tag; nothing when none of it
       converts. */
    {"file", FOOBAR, QUEUED, 0, MPDPLAY_PLAY, "%A - %T (%f)", "Foo - Bar (music/test.flac)", 260},
    {"fileconverted", {{"file", "Caf\xC3\xA9/\xE6\x97\xA5 02.flac"}}, CURRENT, 0, MPDPLAY_PLAY, "%f",
     "Caf\xE9/ 02.flac", 260},
    {"fileoutside", {{"file", "\xE6\x97\xA5"}}, QUEUED, 0, MPDPLAY_PLAY, "[%f]", "[]", 260},
    {"streamurl", {{"file", "http://127.0.0.1:8000/radio"}}, CURRENT, 5, MPDPLAY_PLAY, "%A - %T (%f) %e",
     "unknown artist - unknown title (http://127.0.0.1:8000/radio) 0:05", 260},
    {"filecut", {{"file", "abcdef.flac"}}, QUEUED, 0, MPDPLAY_PLAY, "<%f>", "<abc", 5},

    /* Times. */
    {"longduration", {{"Time", "3725"}}, QUEUED, 0, MPDPLAY_PLAY, "%t", "62:05", 260},
    {"longelapsed", {{"Time", "4000"}}, CURRENT, 3725, MPDPLAY_PLAY, "%e/%t %p", "62:05/66:40 93", 260},
    {"minuteedges", {{"Time", "60"}}, CURRENT, 59, MPDPLAY_PLAY, "%e %t", "0:59 1:00", 260},
    {"durationfield", {{"duration", "605.000"}}, CURRENT, 0, MPDPLAY_PLAY, "%t", "10:05", 260},
    {"stream", {{"Title", "Radio"}}, CURRENT, 75, MPDPLAY_PLAY, "%e %t %p", "1:15 0:00 0", 260},
    {"streamqueued", {{"Title", "Radio"}}, QUEUED, 75, MPDPLAY_PLAY, "%e %t %p", "0:00 0:00 0", 260},
    {"pastend", {{"Time", "200"}}, CURRENT, 300, MPDPLAY_PLAY, "%p", "150", 260},
    {"percenttruncated", {{"Time", "3"}}, CURRENT, 2, MPDPLAY_PLAY, "%p", "66", 260},
    /* Lengths no real server sends show as unknown, the elapsed time still
       counting: the library reads "Time" as atoi does, so a negative one
       comes out past the int range, and the 32-bit library stops a huge one
       at the int's largest. */
    {"negativeduration", {{"Time", "-5"}}, CURRENT, 65, MPDPLAY_PLAY, "%e/%t %p", "1:05/0:00 0", 260},
    {"durationpastint", {{"Time", "2147483648"}}, CURRENT, 65, MPDPLAY_PLAY, "%e/%t %p", "1:05/0:00 0", 260},
    {"durationintmax", {{"Time", "2147483647"}}, CURRENT, 65, MPDPLAY_PLAY, "%e/%t %p", "1:05/0:00 0", 260},
    {"durationlargestshown", {{"Time", "2147483646"}}, QUEUED, 0, MPDPLAY_PLAY, "%t", "35791394:06", 260},

    /* Player values. */
    {"bitratevolume", FOOBAR, QUEUED, 0, MPDPLAY_PLAY, "%b kbit/s %v%%", "320 kbit/s 75%", 260},
    {"pausedcurrent", FOOBAR, CURRENT, 65, MPDPLAY_PAUSE, "%s%T", "(paused) Bar", 260},
    {"pausedqueued", FOOBAR, QUEUED, 65, MPDPLAY_PAUSE, "%s%T", "(paused) Bar", 260},
    {"playingnomarker", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%s%T", "Bar", 260},
    {"stoppednomarker", FOOBAR, QUEUED, 0, MPDPLAY_STOP, "%s%T", "Bar", 260},

    /* Literal text and stray percent signs. */
    {"emptyformat", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "", "", 260},
    {"literal", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "just text", "just text", 260},
    {"percentpercent", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%%", "%", 260},
    {"hundredpercent", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "100%%", "100%", 260},
    {"unknowndirective", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%Z", "Z", 260},
    {"unknowndirectives", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%x%Q%E%1% %\f", "xQE1 \f", 260},
    {"trailingpercent", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%T%", "Bar", 260},
    {"lonepercent", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%", "", 260},
    {"markup", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "\f7%A\fr", "\f7Foo\fr", 260},

    /* The cut at the end of the buffer. */
    {"literal300", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, std::string(300, 'x'), std::string(259, 'x'), 260},
    {"tagcut", {{"Title", LONGTITLE}}, CURRENT, 0, MPDPLAY_PLAY, std::string(250, 'x') + "%T after",
     std::string(250, 'x') + LONGTITLE.substr(0, 9), 260},
    {"convertedtagcut", {{"Title", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}}, CURRENT, 0, MPDPLAY_PLAY,
     std::string(257, 'x') + "%T!", std::string(257, 'x') + "\xE9\xE9", 260},
    {"fallbackcut", {}, CURRENT, 0, MPDPLAY_PLAY, "%A - %T", "unknown", 8},
    {"timecut", {{"Time", "3725"}}, CURRENT, 0, MPDPLAY_PLAY, "[%t]", "[62", 4},
    {"pausedcut", FOOBAR, CURRENT, 0, MPDPLAY_PAUSE, "%s%T", "(pau", 5},
    {"sizeone", FOOBAR, CURRENT, 65, MPDPLAY_PLAY, "%A", "", 1},
};

void PrintTo(const formatcase &c, std::ostream *os)
{
    *os << c.name;
}

class formatsong : public presentstate, public ::testing::WithParamInterface<formatcase> {};

TEST_P(formatsong, expands)
{
    const formatcase &c = GetParam();
    mpd_song *song = makesong(c.song);
    if (c.role == CURRENT) {
        setplayer(c.playstate, song, c.elapsed);
    } else {
        setplayer(c.playstate, makesong(c.song), c.elapsed);
    }

    /* Past the buffer's end lies a fence that must stay untouched. */
    std::string area(c.size + 16, '\x55');
    char *result = mpdformatsong(song, &area[0], c.size, c.format.c_str());

    EXPECT_EQ(result, &area[0]);
    std::string text(result);
    EXPECT_EQ(showbytes(text), showbytes(c.expected));
    EXPECT_EQ(area.substr(c.size), std::string(16, '\x55'));

    /* The cached queue keeps a record of its own: it shows what the same
       song shows when it is not the current one, byte for byte. */
    mpd_song *other = makesong(c.song);
    std::string want(c.size + 16, '\x55');
    mpdformatsong(other, &want[0], c.size, c.format.c_str());
    addqueue(other);
    std::string fromrecord(c.size + 16, '\x55');
    EXPECT_EQ(mpdformatentry(mpdqueue[0], &fromrecord[0], c.size, c.format.c_str(), (int)mpd_song_get_pos(other)),
              &fromrecord[0]);
    EXPECT_EQ(showbytes(fromrecord.c_str()), showbytes(want.c_str())) << "as a queue record";
    EXPECT_EQ(fromrecord.substr(c.size), std::string(16, '\x55'));
    if (c.role == QUEUED) {
        EXPECT_EQ(showbytes(fromrecord.c_str()), showbytes(c.expected));
        mpd_song_free(song);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, formatsong, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<formatcase> &info) { return info.param.name; });

class formatsongcut : public presentstate {};

/* Every size gives exactly the first size - 1 bytes of the full expansion,
   wherever the cut falls: in literal text, a tag, a fallback, a time, a
   number or the pause marker. */
TEST_F(formatsongcut, everysizegivesaprefix)
{
    const char *format = "%s%A - %T (%a) %c #%n %g [%e/%t] %p%% %b kbit/s %v%% 100%%%Z %";
    mpd_song *song = makesong({{"Artist", "Bj\xC3\xB6rk \xE6\x97\xA5"},
                               {"Title", "J\xC3\xB3ga"},
                               {"Track", "3"},
                               {"Genre", "\xE2\x82\xAC"},
                               {"Time", "305"}});
    setplayer(MPDPLAY_PAUSE, song, 61);

    char full[1024];
    mpdformatsong(song, full, sizeof full, format);
    const std::string expansion = full;
    ASSERT_EQ(showbytes(expansion), showbytes("(paused) Bj\xF6rk  - J\xF3ga (unknown album) no comment #3  "
                                              "[1:01/5:05] 20% 320 kbit/s 75% 100%Z "));

    for (int size = 1; size <= (int)expansion.size() + 2; size++) {
        std::string area(size + 16, '\x55');
        mpdformatsong(song, &area[0], size, format);
        std::string text(area.c_str());
        EXPECT_EQ(showbytes(text), showbytes(expansion.substr(0, size - 1))) << "size " << size;
        EXPECT_EQ(area.substr(size), std::string(16, '\x55')) << "size " << size;
    }
}

/* The current song's position is the status's, which names the song that
   plays; a queue entry's the one it is shown at. */
TEST_F(formatsongcut, positionfromone)
{
    mpd_song *song = makesong({{"Pos", "7"}});
    setplayer(MPDPLAY_PLAY, song, 0);
    connection.songpos = 2;
    char text[32];
    EXPECT_EQ(std::string(mpdformatsong(song, text, sizeof text, "%P/%T")), "3/unknown title");
    addqueue(makesong({}));
    EXPECT_EQ(std::string(mpdformatentry(mpdqueue[0], text, sizeof text, "%P", 41)), "42");
    EXPECT_EQ(std::string(mpdformatentry(mpdqueue[0], text, sizeof text, "[%P]")), "[]");
}

/* What a format needs an entry to keep beyond the six tags. */
TEST_F(formatsongcut, extrasaformatshows)
{
    struct extrascase {
        const char *format;
        unsigned extras;
    } cases[] = {
        {"", 0},
        {MPD_DEFAULTCPFMT, 0},
        {MPD_DEFAULTQUEUEFMT, 0},
        {"%d", MPDENTRY_DATE},
        {"%A (%d)", MPDENTRY_DATE},
        {"%B - %T", MPDENTRY_ALBUMARTIST},
        {"%D.%n", MPDENTRY_DISC},
        {"%C", MPDENTRY_COMPOSER},
        {"%d%B%D%C%d", MPDENTRY_DATE | MPDENTRY_ALBUMARTIST | MPDENTRY_DISC | MPDENTRY_COMPOSER},
        /* a percent sign written as such, and a trailing one */
        {"100%%d", 0},
        {"%%%d", MPDENTRY_DATE},
        {"%P %f %", 0},
        {"d B D C", 0},
    };
    for (const extrascase &c : cases) EXPECT_EQ(mpdformatextras(c.format), c.extras) << c.format;
}

TEST_F(formatsongcut, sizezerowritesnothing)
{
    mpd_song *song = makesong(FOOBAR);
    setplayer(MPDPLAY_PLAY, song, 65);
    char area[8];
    memset(area, 0x55, sizeof area);
    EXPECT_EQ(mpdformatsong(song, area, 0, "%A"), area);
    EXPECT_EQ(std::string(area, sizeof area), std::string(sizeof area, '\x55'));
}


/* A trailing % ends the walk: it gives nothing, and what lies past the
   format's terminator is never read as format. */
TEST_F(formatsongcut, trailingpercentendstheformat)
{
    mpd_song *song = makesong(FOOBAR);
    setplayer(MPDPLAY_PLAY, song, 65);
    const char format[] = "ab%\0%T";
    std::string area(32, '\x55');
    mpdformatsong(song, &area[0], (int)area.size(), format);
    EXPECT_EQ(showbytes(area.substr(0, 4)), showbytes(std::string("ab\0\x55", 4)));
}

}
