/* The string builder beside std::string doing the same work in the same
 * run: many small appends (bytes, C strings, printf-style) into a new
 * builder, and a join of 10,000 parts.
 *
 *   strtool_bench --benchmark_min_time=1
 */
#include "strtool.h"

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string>
#include <vector>

using mod::strtool;

namespace {

// Each timed round handles this many words, and the same number goes into every items-per-second
// figure, so the std::string and strtool rows compare directly.
const int PIECES = 10000;

/* Words of 1 to 12 bytes, the size of what a console line is made of. */
const char *const WORDS[] = {
    "a", "to", "the", "song", "title", "artist", "playing", "0:42/3:05", "vol 75%",
    "repeat on", "next track", "album name",
};
const int NWORDS = sizeof WORDS / sizeof WORDS[0];

struct word {
    const char *text;
    unsigned len;
};

// The multiplier 7 shares no factor with the 12 words, so the indexes run 0, 7, 2, 9, 4 and so on,
// and all twelve come up before any repeats. Adding or removing words can break that: with 14
// words only two would ever be used. The entries point at string literals, so they stay valid in
// the returned list.
std::vector<word> words()
{
    std::vector<word> list;
    for (int i = 0; i < PIECES; ++i) {
        const char *w = WORDS[(i * 7) % NWORDS];
        list.push_back({w, (unsigned)strlen(w)});
    }
    return list;
}

void appendbytes_strtool(benchmark::State &state)
{
    std::vector<word> list = words();
    for (auto _ : state) {
        // Built inside the timed loop, so each round also pays for growing from empty and for the
        // destructor.
        strtool s;
        for (const word &w : list) s.append(w.text, w.len);
        // Keeps the compiler from dropping the appends as work whose result nobody reads.
        benchmark::DoNotOptimize(s.buf);
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(appendbytes_strtool);

void appendbytes_string(benchmark::State &state)
{
    std::vector<word> list = words();
    for (auto _ : state) {
        std::string s;
        for (const word &w : list) s.append(w.text, w.len);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(appendbytes_string);

void appendtext_strtool(benchmark::State &state)
{
    std::vector<word> list = words();
    for (auto _ : state) {
        strtool s;
        // Only the pointer is passed, so finding the length is part of the measured work, unlike
        // in appendbytes_strtool.
        for (const word &w : list) s.append(w.text);
        benchmark::DoNotOptimize(s.buf);
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(appendtext_strtool);

void appendtext_string(benchmark::State &state)
{
    std::vector<word> list = words();
    for (auto _ : state) {
        std::string s;
        for (const word &w : list) s.append(w.text);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(appendtext_string);

void fmt_strtool(benchmark::State &state)
{
    std::vector<word> list = words();
    for (auto _ : state) {
        strtool s;
        int i = 0;
        // The format must stay the same as in fmt_string, or the two rows would measure different
        // text.
        for (const word &w : list) s.fmt("%d:%s ", i++, w.text);
        benchmark::DoNotOptimize(s.buf);
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(fmt_strtool);

/* std::string has no printf of its own: format into a stack buffer and
   append that, as callers do. */
void fmt_string(benchmark::State &state)
{
    std::vector<word> list = words();
    for (auto _ : state) {
        std::string s;
        int i = 0;
        for (const word &w : list) {
            char piece[64];
            // snprintf returns the full length even when it cuts the text, so append may trust n
            // only while a piece fits. The longest here, "9999:next track ", is 16 bytes.
            int n = snprintf(piece, sizeof piece, "%d:%s ", i++, w.text);
            s.append(piece, n);
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(fmt_string);

void join_strtool(benchmark::State &state)
{
    std::vector<word> list = words();
    // Sized once and never grown, because pointers keeps the addresses of its elements.
    std::vector<strtool> parts(PIECES);
    std::vector<const strtool *> pointers;
    for (int i = 0; i < PIECES; ++i) {
        parts[i].append(list[i].text, list[i].len);
        pointers.push_back(&parts[i]);
    }
    for (auto _ : state) {
        strtool s;
        s.join(pointers.data(), PIECES, ", ");
        benchmark::DoNotOptimize(s.buf);
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(join_strtool);

/* The same one reservation up front that join makes. */
void join_string(benchmark::State &state)
{
    std::vector<word> list = words();
    std::vector<std::string> parts;
    for (const word &w : list) parts.emplace_back(w.text, w.len);
    for (auto _ : state) {
        std::string s;
        size_t total = 0;
        for (const std::string &p : parts) total += p.size();
        // 10,000 parts need 9,999 separators of 2 bytes, 19,998 in all. An empty list would make
        // size() - 1 wrap around.
        s.reserve(total + (parts.size() - 1) * 2);
        for (size_t i = 0; i < parts.size(); ++i) {
            s.append(parts[i]);
            if (i + 1 < parts.size()) s.append(", ", 2);
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * PIECES);
}
BENCHMARK(join_string);

}

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
