/*
 * Packs a song into one heap block: a fixed head, then its texts end to end, each with its NUL.
 * Packing measures the texts first, allocates once, then copies them in the order tags, file,
 * extras. Tags and file are found again by offset, the extras by walking the texts behind them, so
 * the readers depend on that write order and must change with it.
 */
#include "queueentry.h"

#include <mpd/client.h>
#include <stddef.h>
#include <string.h>

namespace melodeck {

const mpd_tag_type MPDENTRY_TAGTYPES[MPDENTRY_TAGS] = {
    MPD_TAG_ARTIST, MPD_TAG_TITLE, MPD_TAG_ALBUM, MPD_TAG_COMMENT, MPD_TAG_TRACK, MPD_TAG_GENRE,
};

const mpd_tag_type MPDENTRY_EXTRATYPES[MPDENTRY_EXTRAS] = {
    MPD_TAG_DATE, MPD_TAG_ALBUM_ARTIST, MPD_TAG_DISC, MPD_TAG_COMPOSER,
};

/* Bytes of value kept: all of it up to the limit, else cut where no UTF-8
   sequence is split. */
static size_t keptlength(const char *value)
{
    size_t n = strnlen(value, MPDENTRY_TAGMAX + 1);
    if (n <= MPDENTRY_TAGMAX) return n;
    // value[n] is the first byte dropped; while it is a continuation byte the cut moves back. With
    // a two-byte character at 8190 and 8191, n goes from 8191 to 8190 and the whole character is
    // left out.
    n = MPDENTRY_TAGMAX;
    while (n > 0 && ((unsigned char)value[n] & 0xC0) == 0x80) n--;
    return n;
}

/* Copies the kept part of value to text at at; its offset, 0 for none. */
static unsigned short putvalue(char *text, size_t &at, const char *value, size_t length)
{
    if (!length) return 0;
    // Fits 16 bits even at the largest: six full tags put the file at 1 + 6 * 8192 = 49153.
    unsigned short offset = (unsigned short)at;
    memcpy(text + at, value, length);
    text[at + length] = '\0';
    at += length + 1;
    return offset;
}

mpdentry *mpdentrypack(unsigned id, unsigned duration, const char *const tags[MPDENTRY_TAGS], const char *file,
                       const char *const extras[MPDENTRY_EXTRAS])
{
    size_t lengths[MPDENTRY_TAGS], extralengths[MPDENTRY_EXTRAS];
    size_t filelength = file ? keptlength(file) : 0;
    // The first byte is the empty text at offset 0, which frees 0 to mean absent. A lone tag "ab"
    // needs 1 + 3 = 4 bytes.
    size_t textsize = 1 + (filelength ? filelength + 1 : 0);
    for (int i = 0; i < MPDENTRY_TAGS; i++) {
        lengths[i] = tags[i] ? keptlength(tags[i]) : 0;
        if (lengths[i]) textsize += lengths[i] + 1;
    }
    if (extras)
        for (int i = 0; i < MPDENTRY_EXTRAS; i++) {
            extralengths[i] = extras[i] ? keptlength(extras[i]) : 0;
            if (extralengths[i]) textsize += extralengths[i] + 1;
        }
    // Sized from text's offset, since the struct declares only one byte of it; allocated as char,
    // so mpdentryfree deletes it as char.
    char *block = new char[offsetof(mpdentry, text) + textsize];
    mpdentry *entry = (mpdentry *)block;
    entry->id = id;
    entry->duration = duration;
    entry->text[0] = '\0';
    size_t at = 1;
    for (int i = 0; i < MPDENTRY_TAGS; i++) entry->tagat[i] = putvalue(entry->text, at, tags[i], lengths[i]);
    entry->fileat = putvalue(entry->text, at, file, filelength);
    /* past the offsets' 16 bits they may reach: found by walking */
    entry->extras = 0;
    // extralengths is filled only when extras is given, hence the test in the loop's condition.
    for (int i = 0; extras && i < MPDENTRY_EXTRAS; i++) {
        if (!extralengths[i]) continue;
        memcpy(entry->text + at, extras[i], extralengths[i]);
        entry->text[at + extralengths[i]] = '\0';
        at += extralengths[i] + 1;
        entry->extras |= (unsigned char)(1u << i);
    }
    return entry;
}

mpdentry *mpdentryfromsong(const mpd_song *song)
{
    const char *tags[MPDENTRY_TAGS], *extras[MPDENTRY_EXTRAS];
    for (int i = 0; i < MPDENTRY_TAGS; i++) tags[i] = mpd_song_get_tag(song, MPDENTRY_TAGTYPES[i], 0);
    for (int i = 0; i < MPDENTRY_EXTRAS; i++) extras[i] = mpd_song_get_tag(song, MPDENTRY_EXTRATYPES[i], 0);
    return mpdentrypack(mpd_song_get_id(song), mpd_song_get_duration(song), tags, mpd_song_get_uri(song), extras);
}

bool mpdentryisstream(const mpdentry &entry)
{
    const char *uri = mpdentryfile(entry);
    if (!uri) return true;
    const char *p = uri;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '+' ||
           *p == '-' || *p == '.')
        p++;
    return p > uri && strncmp(p, "://", 3) == 0;
}

void mpdentryfree(mpdentry *entry)
{
    delete[](char *) entry;
}

/* Where the extras' texts begin: behind the last text written before
   them, the file's or else the last of the six's. */
static const char *extrasstart(const mpdentry &entry)
{
    // Offsets grow in write order, so the largest marks the last text; if all are 0, the extras
    // begin at text + 1.
    unsigned short last = entry.fileat;
    for (int i = 0; i < MPDENTRY_TAGS; i++)
        if (entry.tagat[i] > last) last = entry.tagat[i];
    return last ? entry.text + last + strlen(entry.text + last) + 1 : entry.text + 1;
}

const char *mpdentrytag(const mpdentry &entry, mpd_tag_type tag)
{
    for (int i = 0; i < MPDENTRY_TAGS; i++)
        if (MPDENTRY_TAGTYPES[i] == tag) return entry.tagat[i] ? entry.text + entry.tagat[i] : 0;
    if (!entry.extras) return 0;
    const char *text = extrasstart(entry);
    for (int i = 0; i < MPDENTRY_EXTRAS; i++) {
        // An absent extra takes no bytes, so it must not be stepped over: with only date and disc
        // kept, disc is the second text.
        if (!(entry.extras & (1u << i))) continue;
        if (MPDENTRY_EXTRATYPES[i] == tag) return text;
        text += strlen(text) + 1;
    }
    return 0;
}

void mpdfreeentries(vector<mpdentry *> &entries)
{
    while (!entries.empty()) mpdentryfree(entries.pop());
}

}
