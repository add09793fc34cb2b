#include "formatsong.h"

#include "present/decodeutf8.h"
#include "shell/queueentry.h"
#include "shell/state.h"
#include "shell/stringformatter.h"

#include <limits.h>
#include <mpd/client.h>
#include <string.h>

namespace melodeck {

namespace {

/* Output position and room left; appends cut at the room's end. */
struct songwriter {
    char *pos;
    int left; /* text bytes that still fit */

    bool full() const { return left <= 0; }

    void put(const char *text, int n) {
        if (n > left) n = left;
        if (n <= 0) return;
        memcpy(pos, text, n);
        pos += n;
        left -= n;
    }
    void put(const char *text) { put(text, (int)strlen(text)); }
};

/* What is formatted: the library's song (the current one) or a queue
   entry's record; exactly one is set. */
struct songsource {
    const mpd_song *song;
    const mpdentry *entry;

    const char *tag(mpd_tag_type type) const {
        return song ? mpd_song_get_tag(song, type, 0) : mpdentrytag(*entry, type);
    }
    /* The file or URL: what tells an untagged song or a stream apart. */
    const char *file() const { return song ? mpd_song_get_uri(song) : mpdentryfile(*entry); }
};

/* value (UTF-8) converted, in a buffer the caller frees; null when it is
   absent, empty or converts to nothing but blanks (a Greek name of two
   words leaves its blank alone). */
char *convert(const char *value, char *&tagbuf)
{
    delete[] tagbuf;
    tagbuf = 0;
    if (!value || !value[0]) return 0;
    size_t n = strlen(value);
    tagbuf = new char[n + 1];
    size_t written = decodeutf8((unsigned char *)tagbuf, n + 1, (const unsigned char *)value, n, 0);
    tagbuf[written] = '\0';
    return strspn(tagbuf, " ") < written ? tagbuf : 0;
}

/* The converted first value of a tag, as convert gives it. */
char *converttag(const songsource &song, mpd_tag_type type, char *&tagbuf)
{
    return convert(song.tag(type), tagbuf);
}

void puttime(songwriter &out, int seconds)
{
    fixedstr text;
    stringformatter{text}("%d:%02d", seconds / 60, seconds % 60);
    out.put(text);
}

void putnumber(songwriter &out, int n)
{
    fixedstr text;
    stringformatter{text}("%d", n);
    out.put(text);
}

/* The elapsed time of the current song, of duration seconds.  A status
   whose length is not the song's tells of the song before: BPD's, right
   after a change, still has that one's time.  The new song is at its
   start then. */
int currentelapsed(int duration)
{
    int total = (int)mpd_status_get_total_time(connection.status);
    if (duration > 0 && total > 0 && (total > duration + 1 || duration > total + 1)) return 0;
    return (int)mpd_status_get_elapsed_time(connection.status);
}

/* The expansion for a song of duration seconds at queue position pos (-1:
   none known); current says whether it is the very object held as the
   current song. */
char *formatsource(const songsource &song, int duration, int pos, bool current, char *buf, int size,
                   const char *format)
{
    if (size <= 0) return buf;

    int elapsed = current ? currentelapsed(duration) : 0;
    /* 64-bit for the product: a long stream's elapsed time times 100 must
       not overflow before the division. */
    int percent = current && duration > 0 ? (int)((long long)elapsed * 100 / duration) : 0;

    songwriter out = {buf, size - 1};
    char *tagbuf = 0;
    for (const char *p = format; *p && !out.full(); p++) {
        if (*p != '%') {
            out.put(p, 1);
            continue;
        }
        if (!*++p) break; /* a trailing % stands for nothing */
        const char *tag;
        switch (*p) {
        case 'A':
            tag = converttag(song, MPD_TAG_ARTIST, tagbuf);
            out.put(tag ? tag : "unknown artist");
            break;
        case 'T':
            tag = converttag(song, MPD_TAG_TITLE, tagbuf);
            out.put(tag ? tag : "unknown title");
            break;
        case 'a':
            tag = converttag(song, MPD_TAG_ALBUM, tagbuf);
            out.put(tag ? tag : "unknown album");
            break;
        case 'c':
            tag = converttag(song, MPD_TAG_COMMENT, tagbuf);
            out.put(tag ? tag : "no comment");
            break;
        case 'n':
            tag = converttag(song, MPD_TAG_TRACK, tagbuf);
            if (tag) out.put(tag);
            break;
        case 'g':
            tag = converttag(song, MPD_TAG_GENRE, tagbuf);
            if (tag) out.put(tag);
            break;
        case 'd':
            tag = converttag(song, MPD_TAG_DATE, tagbuf);
            if (tag) out.put(tag);
            break;
        case 'B':
            tag = converttag(song, MPD_TAG_ALBUM_ARTIST, tagbuf);
            if (tag) out.put(tag);
            break;
        case 'D':
            tag = converttag(song, MPD_TAG_DISC, tagbuf);
            if (tag) out.put(tag);
            break;
        case 'C':
            tag = converttag(song, MPD_TAG_COMPOSER, tagbuf);
            if (tag) out.put(tag);
            break;
        case 'P':
            if (pos >= 0) putnumber(out, pos + 1);
            break;
        case 'f':
            tag = convert(song.file(), tagbuf);
            if (tag) out.put(tag);
            break;
        case 'b':
            putnumber(out, (int)connection.kbitrate);
            break;
        case 'p':
            putnumber(out, percent);
            break;
        case 'v':
            putnumber(out, connection.volume);
            break;
        case 's':
            if (connection.playstate == MPDPLAY_PAUSE) out.put("(paused) ");
            break;
        case 'e':
            puttime(out, elapsed);
            break;
        case 't':
            puttime(out, duration);
            break;
        default:
            out.put(p, 1);
            break;
        }
    }
    *out.pos = '\0';
    delete[] tagbuf;
    return buf;
}

/* The library reads "Time" as atoi does into an unsigned: a negative value
   comes out past the int range, and a huge one past it too, or, in the
   32-bit build, stopped at the int's largest.  No real server sends
   either; they show as an unknown length rather than a nonsense time. */
int durationseconds(unsigned duration)
{
    return duration >= INT_MAX ? 0 : (int)duration;
}

/* A position past the int range is no position a queue has. */
int positionof(unsigned pos)
{
    return pos > (unsigned)INT_MAX ? -1 : (int)pos;
}

}

char *mpdformatsong(mpd_song *song, char *buf, int size, const char *format)
{
    bool current = song == connection.cursong && connection.status;
    int pos = song == connection.cursong ? connection.songpos : positionof(mpd_song_get_pos(song));
    return formatsource({song, 0}, durationseconds(mpd_song_get_duration(song)), pos, current, buf, size, format);
}

char *mpdformatentry(const mpdentry *entry, char *buf, int size, const char *format, int pos)
{
    return formatsource({0, entry}, durationseconds(entry->duration), pos, false, buf, size, format);
}

unsigned mpdformatextras(const char *format)
{
    unsigned extras = 0;
    for (const char *p = format; *p; p++) {
        if (*p != '%') continue;
        switch (*++p) {
        case '\0':
            return extras;
        case 'd':
            extras |= MPDENTRY_DATE;
            break;
        case 'B':
            extras |= MPDENTRY_ALBUMARTIST;
            break;
        case 'D':
            extras |= MPDENTRY_DISC;
            break;
        case 'C':
            extras |= MPDENTRY_COMPOSER;
            break;
        }
    }
    return extras;
}

}
