/* The positions of the cached queue by id: mpd's dense ids, ids spread
   wide (the hashed table), an id held twice, ids not held, positions left
   out, each position given out once. */
#include "worker/queue/idindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace melodeck;

namespace {

/* Every id's first position not skipped, once; then none. */
void expectfinds(const std::vector<unsigned> &ids, const std::vector<unsigned> &absent,
                 const std::vector<unsigned char> &skip = {})
{
    mpdidindex index;
    mpdidindexbuild(index, ids.data(), (int)ids.size(), skip.empty() ? nullptr : skip.data());
    std::map<unsigned, int> first;
    for (int pos = 0; pos < (int)ids.size(); pos++)
        if (skip.empty() || !skip[pos]) first.insert({ids[pos], pos});
    for (const auto &f : first) EXPECT_EQ(mpdidindextake(index, f.first), f.second) << "id " << f.first;
    for (const auto &f : first) EXPECT_EQ(mpdidindextake(index, f.first), -1) << "id " << f.first << " again";
    for (unsigned id : absent) EXPECT_EQ(mpdidindextake(index, id), -1) << "id " << id;
    mpdidindexfree(index);
}

}

TEST(idindex, findseveryposition)
{
    std::mt19937 rng(18);
    std::vector<unsigned> dense(100000);
    for (unsigned i = 0; i < dense.size(); i++) dense[i] = i;
    std::shuffle(dense.begin(), dense.end(), rng);
    expectfinds(dense, {100000, 100001, 4000000000u, 0xFFFFFFFFu});

    std::vector<unsigned> spread;
    for (int i = 0; i < 5000; i++) spread.push_back((unsigned)rng() | 1u);
    expectfinds(spread, {0, 2, 4, 100});

    /* ids far apart, one of them 0xFFFFFFFF, and an id held twice */
    expectfinds({7, 0xFFFFFFFFu, 3000000000u, 7, 12}, {0, 8, 0xFFFFFFFEu});
    expectfinds({5, 5, 5}, {0, 4, 6});
    expectfinds({}, {0, 1});
    expectfinds({0}, {1});

    /* positions left out, in both tables: their ids are not held, but a
       later position of the same id is */
    std::vector<unsigned char> everyother(dense.size());
    for (size_t i = 0; i < everyother.size(); i += 2) everyother[i] = 1;
    std::vector<unsigned> skipped;
    for (size_t i = 0; i < dense.size(); i += 2) skipped.push_back(dense[i]);
    expectfinds(dense, skipped, everyother);
    expectfinds({7, 0xFFFFFFFFu, 3000000000u, 7, 12}, {0xFFFFFFFFu}, {1, 1, 0, 0, 0});
}
