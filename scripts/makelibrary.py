#!/usr/bin/env python3
"""Writes a small library of tagged FLAC files for a private MPD server: the
test set or the demo set, or tracks given one by one.  The audio is silence,
8 kHz mono, 16-bit: mpd 0.23 with 8-bit samples in its pipe now and then
takes half a minute to answer a song change.

    makelibrary.py DIR [--set test|demo|names|tagged|uris] [--track FILE|ARTIST|TITLE|ALBUM|SECONDS|TRACK|GENRE|COMMENT]...
    makelibrary.py DIR --generated N

The tagged set's songs carry 20 tags each, as a real library's do (sort
names, MusicBrainz ids, dates), for what a listing of them costs.

Empty fields leave the tag out.  Files that already exist are kept while
their tags are still the set's, so a second run over the same folder costs
next to nothing.

--generated writes N one-second tracks for the benchmarks, in folders of
100 (gen/000/, gen/001/, ...): five songs an artist, ten an album, the
artists' names in mixed case and partly accented, so that a sort that
ignores case has something to do.  Each file is one silent FLAC made once
by flac, its tags rewritten: thousands of files take a second, not the
minutes of one flac run each."""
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
        # Names from outside the game's ISO-8859-1: shown folded, or not at
        # all, and picked by number.
        ("07-largo.flac", "Anton\u00edn Dvo\u0159\u00e1k", "Largo \u2013 \u201cNov\u00fd sv\u011bt\u201d",
         "Symfonie \u010d. 9", 210, "7", "Klasika", ""),
        ("08-swiat.flac", "Czes\u0142aw Niemen", "Dziwny jest ten \u015bwiat", "\u0141\u00f3d\u017a", 180, "8", "Rock",
         ""),
        ("09-zorba.flac",
         "\u039c\u03af\u03ba\u03b7\u03c2 \u0398\u03b5\u03bf\u03b4\u03c9\u03c1\u03ac\u03ba\u03b7\u03c2",
         "\u0396\u03bf\u03c1\u03bc\u03c0\u03ac\u03c2", "\u0396\u03c9\u03bd\u03c4\u03b1\u03bd\u03ac", 150, "9",
         "", ""),
    ],
}

# Names from outside ISO-8859-1, the game's character set: Czech and Polish
# letters, typographic punctuation, Greek and Japanese (folders too), an
# untagged song and numbered files, a compilation with its album artist,
# and names that sort by their first accented letter.
SETS["names"] = [
    ("Klasika/01-largo.flac", "Anton\u00edn Dvo\u0159\u00e1k",
     "Largo \u2013 \u201cNov\u00fd sv\u011bt\u201d\u2026", "Symfonie \u010d. 9", 30, "1", "Klasika", ""),
    ("Klasika/02-tanec.flac", "Dvo\u0159\u00e1k Orchestra", "Slovansk\u00fd tanec", "Tance", 30, "2", "Klasika", ""),
    ("Polska/03-swiat.flac", "Czes\u0142aw Niemen", "Dziwny jest ten \u015bwiat", "\u0141\u00f3d\u017a", 30, "3",
     "Rock", ""),
    ("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac/04-zorba.flac",
     "\u039c\u03af\u03ba\u03b7\u03c2 \u0398\u03b5\u03bf\u03b4\u03c9\u03c1\u03ac\u03ba\u03b7\u03c2",
     "\u0396\u03bf\u03c1\u03bc\u03c0\u03ac\u03c2",
     "\u0396\u03c9\u03bd\u03c4\u03b1\u03bd\u03ac Live 1992", 30, "4", "", ""),
    ("\u65e5\u672c/05-merry.flac", "\u5742\u672c\u9f8d\u4e00",
     "\u6226\u5834\u306e\u30e1\u30ea\u30fc\u30af\u30ea\u30b9\u30de\u30b9", "", 30, "5", "", ""),
    ("Unsorted/untitled-demo.flac", "", "", "", 30, "", "", ""),
    ("Unsorted/Track 9.flac", "", "", "", 30, "", "", ""),
    ("Unsorted/Track 10.flac", "", "", "", 30, "", "", ""),
    ("Unsorted/\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac/nostos.flac", "", "", "", 30, "", "", ""),
    ("Compilation/08-vie.flac", "\u00c9dith Piaf", "La Vie en rose", "Caf\u00e9 Classics", 30, "1", "Chanson", ""),
    ("Compilation/09-near.flac", "\u00d3lafur Arnalds", "Near Light", "Caf\u00e9 Classics", 30, "2", "", ""),
    ("Compilation/10-zitti.flac", "M\u00e5neskin", "Zitti e buoni", "Caf\u00e9 Classics", 30, "3", "Rock", ""),
    ("Radiohead/11-airbag.flac", "Radiohead", "Airbag", "OK Computer", 30, "1", "Rock", ""),
    ("12-sowhat.flac", "Miles Davis", "So What", "Kind of Blue", 30, "1", "Jazz", ""),
]

# File names beyond ASCII, which a server that names its songs by URI
# (Mopidy) percent-encodes.
SETS["uris"] = [
    ("01-Canción.flac", "Niño Vélez", "Canción", "Mañana", 60, "1", "", ""),
    ("03-Étoile.flac", "Les Étoiles", "Étoile", "Ciel", 70, "3", "", ""),
]

SETS["tagged"] = [
    ("%02d-tagged.flac" % n, "Artist %d" % n, "Title %d" % n, "Album %d" % n, 60 + n, str(n), "Genre %d" % n,
     "Comment %d" % n)
    for n in range(1, 6)
]

TAGS = ("ARTIST", "TITLE", "ALBUM", None, "TRACKNUMBER", "GENRE", "COMMENT")

# Tags of a set's songs beside those eight fields, by file: the dates, album
# artists, discs and composer that players sort by and search one at a time.
MORE = {
    "test": {
        "01-first.flac": [("DATE", "1996"), ("ALBUMARTIST", "Foo"), ("DISCNUMBER", "1")],
        "02-second.flac": [("DATE", "1997-09-22"), ("ALBUMARTIST", "Bj\u00f6rk"), ("DISCNUMBER", "1"),
                           ("COMPOSER", "Sj\u00f3n")],
        "03-third.flac": [("DATE", "2005"), ("ALBUMARTIST", "Sigur R\u00f3s"), ("DISCNUMBER", "2")],
        "extra/06-sixth.flac": [("DATE", "1996"), ("ALBUMARTIST", "Various Artists"), ("DISCNUMBER", "1")],
        "extra/07-seventh.flac": [("DATE", "1996-11"), ("ALBUMARTIST", "Various Artists"), ("DISCNUMBER", "2"),
                                  ("COMPOSER", "Hildur Gu\u00f0nad\u00f3ttir")],
    },
    "names": {
        "Compilation/08-vie.flac": [("ALBUMARTIST", "Various Artists")],
        "Compilation/09-near.flac": [("ALBUMARTIST", "Various Artists")],
        "Compilation/10-zitti.flac": [("ALBUMARTIST", "Various Artists")],
        "Radiohead/11-airbag.flac": [("ALBUMARTIST", "Radiohead")],
    },
    "demo": {
        "01-aurore.flac": [("DATE", "2003")],
        "02-fjord.flac": [("DATE", "1999-04-12")],
        "03-sol.flac": [("DATE", "2003")],
        "04-lied.flac": [("DATE", "1987")],
        "05-saudade.flac": [("DATE", "2010")],
    },
}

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


def tags_of(path):
    """The file's tags as NAME=VALUE lines, sorted; None when unreadable."""
    r = subprocess.run(["metaflac", "--export-tags-to=-", path], capture_output=True)
    if r.returncode != 0:
        return None
    return sorted(r.stdout.decode("utf-8", "replace").splitlines())


def write_track(folder, fields, extra=False, more=()):
    name, artist, title, album, seconds, track, genre, comment = fields
    target = os.path.join(folder, name)
    values = (artist, title, album, None, track, genre, comment)
    tags = []
    for tag, value in zip(TAGS, values):
        if tag and value:
            tags += ["-T", "%s=%s" % (tag, value)]
    if extra:
        tags += extratags(os.path.basename(name))
    for tag, value in more:
        tags += ["-T", "%s=%s" % (tag, value)]
    # A file of an earlier run is kept while its tags are still the set's.
    if os.path.exists(target):
        if tags_of(target) == sorted(tags[1::2]):
            return
        os.remove(target)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        silence(wav, int(seconds))
        subprocess.run(["flac", "--silent", "-f", "-o", target + ".part"] + tags + [wav], check=True)
    os.replace(target + ".part", target)


GENERATED_NAMES = ("artist", "Artiste", "\u00c4rzte", "band", "\u00c9clair", "Zoo", "\u00f6l", "The")


def flac_blocks(data):
    """The metadata blocks of a FLAC file as (type, body), and the frames."""
    assert data[:4] == b"fLaC"
    at, blocks = 4, []
    while True:
        head = data[at]
        length = int.from_bytes(data[at + 1:at + 4], "big")
        blocks.append((head & 0x7F, data[at + 4:at + 4 + length]))
        at += 4 + length
        if head & 0x80:
            return blocks, data[at:]


def vorbis_comment(tags):
    vendor = b"melodeck makelibrary"
    body = len(vendor).to_bytes(4, "little") + vendor + len(tags).to_bytes(4, "little")
    for name, value in tags:
        entry = ("%s=%s" % (name, value)).encode("utf-8")
        body += len(entry).to_bytes(4, "little") + entry
    return body


def write_generated(folder, count):
    gen = os.path.join(folder, "gen")
    os.makedirs(gen, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        silence(wav, 1)
        template = os.path.join(tmp, "t.flac")
        subprocess.run(["flac", "--silent", "-f", "-o", template, wav], check=True)
        with open(template, "rb") as f:
            blocks, frames = flac_blocks(f.read())
    kept = [(t, b) for t, b in blocks if t not in (4, 1)]  # no comment, no padding
    for i in range(count):
        sub = os.path.join(gen, "%03d" % (i // 100))
        target = os.path.join(sub, "%05d.flac" % i)
        if os.path.exists(target):
            continue
        os.makedirs(sub, exist_ok=True)
        artist = i // 5
        name = "%s %04d" % (GENERATED_NAMES[artist % len(GENERATED_NAMES)], artist)
        tags = [("ARTIST", name), ("TITLE", "Track %05d" % i), ("ALBUM", "Album %04d" % (i // 10)),
                ("TRACKNUMBER", str(i % 10 + 1)), ("GENRE", "Generated")]
        out = [b"fLaC"]
        all_blocks = kept + [(4, vorbis_comment(tags))]
        for n, (t, body) in enumerate(all_blocks):
            last = 0x80 if n == len(all_blocks) - 1 else 0
            out.append(bytes([last | t]) + len(body).to_bytes(3, "big") + body)
        out.append(frames)
        with open(target + ".part", "wb") as f:
            f.write(b"".join(out))
        os.replace(target + ".part", target)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--set", choices=sorted(SETS))
    ap.add_argument("--track", action="append", default=[])
    ap.add_argument("--generated", type=int, default=0)
    args = ap.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    tracks = list(SETS[args.set]) if args.set else []
    for fields in args.track:
        f = fields.split("|")
        if len(f) != 8:
            sys.exit("makelibrary: a track needs 8 fields: %s" % fields)
        f[4] = int(f[4])
        tracks.append(tuple(f))
    more = MORE.get(args.set, {})
    for t in tracks:
        write_track(args.folder, t, args.set == "tagged", more.get(t[0], ()))
    if args.generated:
        write_generated(args.folder, args.generated)


if __name__ == "__main__":
    main()
