/* Song text: UTF-8 tag conversion, with its folding, beside the system's
 * iconv (dropping, and transliterating), and the
 * expansion of the default current-song format.
 *
 *   present_bench --benchmark_min_time=1
 */
#include "fixedstr.h"
#include "mpdtypes.h"
#include "present/formatsong.h"
#include "present/decodeutf8.h"
#include "shell/state.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <mpd/client.h>
#include <random>
#include <string>
#include <vector>

using namespace melodeck;

namespace {

/* Tags as a music library holds them: mostly Latin script, much of it with
   accents, some typographic punctuation, and a share of text from scripts
   outside ISO-8859-1. */
const char *const TAGPOOL[] = {
    "The Beatles", "Abbey Road", "Here Comes the Sun", "Pink Floyd", "Wish You Were Here",
    "Radiohead", "OK Computer", "Paranoid Android", "Miles Davis", "Kind of Blue", "So What",
    "Bj\xC3\xB6rk", "J\xC3\xB3ga", "Homogenic", "Sigur R\xC3\xB3s", "\xC3\x81g\xC3\xA6tis byrjun",
    "Hopp\xC3\xADpolla", "M\xC3\xB6tley Cr\xC3\xBC" "e", "Blue \xC3\x96yster Cult", "Mot\xC3\xB6rhead",
    "\xC3\x89" "dith Piaf", "Non, je ne regrette rien", "Fran\xC3\xA7oise Hardy",
    "Tous les gar\xC3\xA7ons et les filles", "Caf\xC3\xA9 Tacvba", "Die \xC3\x84rzte",
    "Schrei nach Liebe", "Beyonc\xC3\xA9", "D\xC3\xA9j\xC3\xA0 Vu", "\xC3\x93lafur Arnalds",
    "\xC3\x93 Gente da Minha Terra", "Nocturne op. 9 n\xC2\xBA 2", "Dvo\xC5\x99\xC3\xA1k",
    "Symphony No. 9 \xE2\x80\x9C" "From the New World\xE2\x80\x9D", "Guns N\xE2\x80\x99 Roses",
    "Sweet Child o\xE2\x80\x99 Mine", "Sigur R\xC3\xB3s \xE2\x80\x93 Svefn-g-englar",
    "Requiem in D minor, K. 626 \xE2\x80\x93 Lacrimosa", "\xE5\x9D\x82\xE6\x9C\xAC\xE9\xBE\x8D\xE4\xB8\x80",
    "\xE6\x88\xA6\xE5\xA0\xB4\xE3\x81\xAE\xE3\x83\xA1\xE3\x83\xAA\xE3\x83\xBC\xE3\x82\xAF\xE3\x83\xAA"
    "\xE3\x82\xB9\xE3\x83\x9E\xE3\x82\xB9",
    "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0 "
    "\xD0\xBA\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8",
    "\xCE\x9C\xCE\xAF\xCE\xBA\xCE\xB7\xCF\x82 \xCE\x98\xCE\xB5\xCE\xBF\xCE\xB4\xCF\x89\xCF\x81\xCE\xAC"
    "\xCE\xBA\xCE\xB7\xCF\x82",
    "Night Drive \xF0\x9F\x8E\xB5 Mix", "Rock", "Jazz", "Electronic", "Klassik", "M\xC3\xBAsica Popular",
    "Remastered 2009", "Live at the BBC", "Disc 1", "07", "12/14",
};

// Draws from the pool until the tags hold at least totalbytes, so the sum passes the target by
// less than the last tag's length. The fixed seed gives the same tags on each run with the same
// standard library, which keeps runs comparable.
std::vector<std::string> maketags(size_t totalbytes)
{
    std::mt19937 rng(1974);
    // Both bounds of the distribution are included, hence the 1 taken off the number of entries.
    std::uniform_int_distribution<size_t> pick(0, sizeof TAGPOOL / sizeof TAGPOOL[0] - 1);
    std::vector<std::string> tags;
    size_t total = 0;
    while (total < totalbytes) {
        tags.push_back(TAGPOOL[pick(rng)]);
        total += tags.back().size();
    }
    return tags;
}

// Built on the first call, about 4 MiB (4 << 20 bytes), and shared by the benchmarks from then on.
// Callers ask for it ahead of their timed loop, so the building is not measured.
const std::vector<std::string> &tags()
{
    static const std::vector<std::string> t = maketags(4 << 20);
    return t;
}

// The same tags joined into one buffer, each closed by a newline, so it is longer than the tags'
// own sum by one byte a tag. Whole-text and per-tag benchmarks thus convert the same content, and
// differ in how many calls they make for it.
const std::string &text()
{
    static std::string all;
    if (all.empty())
        for (const std::string &t : tags()) all += t + '\n';
    return all;
}

// Converts in into dst and returns the bytes written, adding no terminator. Input that does not
// fit is left unconverted, without a report to the caller.
size_t iconvinto(iconv_t cd, const std::string &in, char *dst, size_t dstlen)
{
    // Null buffers put the descriptor back in its initial state, so one descriptor can serve many
    // independent strings.
    iconv(cd, 0, 0, 0, 0);
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = dst;
    size_t ol = dstlen;
    /* With //IGNORE glibc reports EILSEQ for what it dropped, after
       converting the rest. */
    while (il > 0) {
        size_t before = il;
        // Ends on success, or when a call fails without consuming input. The second test prevents
        // an endless loop: with dst full, one call may take part of the input and fail, the next
        // takes nothing and stops it.
        if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 || il == before) break;
    }
    return op - dst;
}

// One iteration converts the whole text. The result and the written buffer are both made visible
// to the compiler's eye, so that it cannot drop the conversion as unused.
void BM_decodeutf8_text(benchmark::State &state)
{
    const std::string &in = text();
    std::vector<unsigned char> dst(in.size() + 1);
    for (auto _ : state) {
        size_t n = decodeutf8(dst.data(), dst.size(), (const unsigned char *)in.data(), in.size(), 0);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // The rate counts UTF-8 bytes read, not bytes written, so converters whose outputs differ in
    // length can still be compared.
    state.SetBytesProcessed(state.iterations() * in.size());
}

// The descriptor is opened once, outside the timed loop, so the figure holds the conversion and
// the state reset but not the cost of iconv_open, which looks up the converter.
void iconvtext(benchmark::State &state, const char *to)
{
    const std::string &in = text();
    std::vector<char> dst(in.size() + 1);
    iconv_t cd = iconv_open(to, "UTF-8");
    for (auto _ : state) {
        size_t n = iconvinto(cd, in, dst.data(), dst.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * in.size());
}

/* Dropping what ISO-8859-1 lacks, as the conversion did before it folded;
   and folding it, as glibc's transliteration does (ř to r, the dashes and
   quotes to their ASCII forms), the nearest to the conversion's own. */
void BM_iconv_text(benchmark::State &state)
{
    iconvtext(state, "ISO-8859-1//IGNORE");
}

void BM_iconv_translit_text(benchmark::State &state)
{
    iconvtext(state, "ISO-8859-1//TRANSLIT//IGNORE");
}

/* One call per tag, as the formatter converts them. */
void BM_decodeutf8_pertag(benchmark::State &state)
{
    const std::vector<std::string> &t = tags();
    // One buffer serves all the tags, while each call is told only s.size() + 1 bytes of room. A
    // pool entry must therefore stay within 1023 bytes; a longer one needs a larger buffer here
    // and in BM_iconv_pertag.
    std::vector<unsigned char> dst(1024);
    size_t bytes = 0;
    // Summed ahead of the loop from the tags alone, without the newlines that text() adds. An
    // iteration is one pass over all the tags, so its time is not that of a single call.
    for (const std::string &s : t) bytes += s.size();
    for (auto _ : state) {
        for (const std::string &s : t) {
            size_t n = decodeutf8(dst.data(), s.size() + 1, (const unsigned char *)s.data(), s.size(), 0);
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The counterpart of BM_decodeutf8_pertag, with the same tags and the same room per call. The
// descriptor is shared, but the reset in iconvinto is paid for each tag and belongs to the figure.
void BM_iconv_pertag(benchmark::State &state)
{
    const std::vector<std::string> &t = tags();
    std::vector<char> dst(1024);
    size_t bytes = 0;
    for (const std::string &s : t) bytes += s.size();
    iconv_t cd = iconv_open("ISO-8859-1//IGNORE", "UTF-8");
    for (auto _ : state) {
        for (const std::string &s : t) {
            size_t n = iconvinto(cd, s, dst.data(), s.size() + 1);
            benchmark::DoNotOptimize(n);
        }
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * bytes);
}

// libmpdclient starts a song from its "file" pair, so that one comes first and the tags are fed
// after it. The song keeps its own copies of the values, so the local pairs may go; the caller
// owns the song. Album and time are the same for each song, which leaves artist and title as the
// only difference between the two format benchmarks.
mpd_song *makesong(const char *artist, const char *title)
{
    mpd_pair file = {"file", "music/song.flac"};
    mpd_song *song = mpd_song_begin(&file);
    mpd_pair pairs[] = {{"Artist", artist}, {"Title", title}, {"Album", "Homogenic"}, {"Time", "305"}};
    for (mpd_pair &p : pairs) mpd_song_feed(song, &p);
    return song;
}

/* The current song under the default cpfmt, as "cp" and the song-change
   announcement expand it. */
void formatcurrent(benchmark::State &state, const char *artist, const char *title)
{
    // Fills the plug-in's global connection by hand, with no server behind it. Bitrate, volume and
    // play state stand both in the status object and in connection's own fields; change them
    // together, so the formatter sees one consistent state whichever it reads.
    mpd_status *status = mpd_status_begin();
    mpd_pair pairs[] = {{"state", "play"}, {"elapsed", "61.000"}, {"volume", "75"}, {"bitrate", "320"}};
    for (mpd_pair &p : pairs) mpd_status_feed(status, &p);
    connection.status = status;
    connection.cursong = makesong(artist, title);
    connection.playstate = MPDPLAY_PLAY;
    connection.kbitrate = 320;
    connection.volume = 75;
    connection.connstate = MPDCONN_CONNECTED;
    fixedstr buf;
    for (auto _ : state) {
        mpdformatsong(connection.cursong, buf, FIXEDSTR_SIZE, MPD_DEFAULTCPFMT);
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    // The benchmark library may call the function several times while it settles the number of
    // iterations, and each call builds a new status and song, so the global state is cleared at
    // the end.
    connection.reset();
}

// Plain ASCII tags, where each byte is one character: the base to hold the accented run against.
void BM_formatsong_cpfmt_ascii(benchmark::State &state)
{
    formatcurrent(state, "The Beatles", "Here Comes the Sun");
}

// Two-byte letters and a three-byte dash that ISO-8859-1 lacks: the title is 14 bytes for 11
// characters, so the conversion meets both accented letters and a character it cannot map
// directly.
void BM_formatsong_cpfmt_accented(benchmark::State &state)
{
    formatcurrent(state, "Bj\xC3\xB6rk", "J\xC3\xB3ga \xE2\x80\x93 Live");
}

}

// Each of these prepares its data before its timed loop, so running a selection or another order
// does not move the cost of building the shared tags into a figure.
BENCHMARK(BM_decodeutf8_text);
BENCHMARK(BM_iconv_text);
BENCHMARK(BM_iconv_translit_text);
BENCHMARK(BM_decodeutf8_pertag);
BENCHMARK(BM_iconv_pertag);
BENCHMARK(BM_formatsong_cpfmt_ascii);
BENCHMARK(BM_formatsong_cpfmt_accented);

BENCHMARK_MAIN();
