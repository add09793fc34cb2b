#!/usr/bin/env python3
"""Writes a small library of tagged FLAC files for a private MPD server: the
test set or the demo set, or tracks given one by one.  The audio is silence,
8 kHz mono, 16-bit: mpd 0.23 with 8-bit samples in its pipe now and then
takes half a minute to answer a song change.

    makelibrary.py DIR [--set test|demo|tagged] [--track FILE|ARTIST|TITLE|ALBUM|SECONDS|TRACK|GENRE|COMMENT]...

The tagged set's songs carry 20 tags each, as a real library's do (sort
names, MusicBrainz ids, dates), for what a listing of them costs.

Empty fields leave the tag out.  Files that already exist are kept, so a
second run over the same folder costs nothing."""
import argparse
import os
import subprocess
import sys
import tempfile
import wave

RATE = 8000

SETS = {
    "test": [
        ("01-first.flac", "Foo", "Bar", "Tests", 180, "1", "Rock", "first"),
        ("02-second.flac", "Björk", "Jóga", "Homogenic", 300, "2", "Pop", ""),
        ("03-third.flac", "Sigur Rós", "Hoppípolla", "Takk", 245, "3", "", ""),
        ("04-fourth.flac", "", "", "", 29, "", "", ""),
        ("05-fifth.flac", "Μπουζούκι", "Τίτλος", "Άλμπουμ", 60, "5", "Λαϊκό", ""),
        # A folder, for what takes a whole one.
        ("extra/06-sixth.flac", "Ökonom", "Sechs", "Extras", 40, "6", "Jazz", ""),
        ("extra/07-seventh.flac", "Ökonom", "Sieben", "Extras", 50, "7", "Jazz", ""),
    ],
    "demo": [
        ("01-aurore.flac", "Les Étoiles", "Aurore à Montréal", "Café Crème", 200, "1", "Chanson", "demo"),
        ("02-fjord.flac", "Björk Ensemble", "Fjörður", "Nordlys", 185, "2", "Ambient", ""),
        ("03-sol.flac", "Niño Vélez", "Canción del Sol", "Mañana", 240, "3", "Flamenco", ""),
        ("04-lied.flac", "Günther Brückner", "Über den Wolken", "Lieder", 215, "4", "Lied", ""),
        ("05-saudade.flac", "João Açaí", "Saudade", "Praia", 190, "5", "Bossa", ""),
        ("06-untitled.flac", "", "", "", 120, "", "", ""),
    ],
}

SETS["tagged"] = [
    ("%02d-tagged.flac" % n, "Artist %d" % n, "Title %d" % n, "Album %d" % n, 60 + n, str(n), "Genre %d" % n,
     "Comment %d" % n)
    for n in range(1, 6)
]

TAGS = ("ARTIST", "TITLE", "ALBUM", None, "TRACKNUMBER", "GENRE", "COMMENT")

# The tagged set's other 14 tags, beside the six a queue entry shows.
EXTRA = ("ALBUMARTIST", "ARTISTSORT", "ALBUMARTISTSORT", "ALBUMSORT", "COMPOSER", "PERFORMER", "DATE",
         "ORIGINALDATE", "DISCNUMBER", "LABEL", "MUSICBRAINZ_ARTISTID", "MUSICBRAINZ_ALBUMID",
         "MUSICBRAINZ_ALBUMARTISTID", "MUSICBRAINZ_TRACKID")


def extratags(name):
    n = int(name[:2])
    values = {
        "DATE": "2001-0%d-1%d" % (n, n),
        "ORIGINALDATE": "1999-0%d-2%d" % (n, n),
        "DISCNUMBER": "1",
    }
    tags = []
    for tag in EXTRA:
        if tag.startswith("MUSICBRAINZ_"):
            value = "%08x-%04x-4%03x-8%03x-%012x" % (n * 2654435761 % 2**32, n, n, EXTRA.index(tag), n * 977)
        else:
            value = values.get(tag, "%s of song %d" % (tag.lower().replace("_", " "), n))
        tags += ["-T", "%s=%s" % (tag, value)]
    return tags


def silence(path, seconds):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"\x00\x00" * (RATE * seconds))


def write_track(folder, fields, extra=False):
    name, artist, title, album, seconds, track, genre, comment = fields
    target = os.path.join(folder, name)
    if os.path.exists(target):
        return
    os.makedirs(os.path.dirname(target), exist_ok=True)
    values = (artist, title, album, None, track, genre, comment)
    tags = []
    for tag, value in zip(TAGS, values):
        if tag and value:
            tags += ["-T", "%s=%s" % (tag, value)]
    if extra:
        tags += extratags(os.path.basename(name))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        silence(wav, int(seconds))
        subprocess.run(["flac", "--silent", "-f", "-o", target + ".part"] + tags + [wav], check=True)
    os.replace(target + ".part", target)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--set", choices=sorted(SETS))
    ap.add_argument("--track", action="append", default=[])
    args = ap.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    tracks = list(SETS[args.set]) if args.set else []
    for fields in args.track:
        f = fields.split("|")
        if len(f) != 8:
            sys.exit("makelibrary: a track needs 8 fields: %s" % fields)
        f[4] = int(f[4])
        tracks.append(tuple(f))
    for t in tracks:
        write_track(args.folder, t, args.set == "tagged")


if __name__ == "__main__":
    main()
