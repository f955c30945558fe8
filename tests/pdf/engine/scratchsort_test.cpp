// Scratch records visited in sorted order a run at a time: over generated
// records, the order std::stable_sort gives, whatever the runs' size and
// however many records share a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/pdf/engine/scratchsort.h"

namespace {

struct TKeyed {
    uint32_t Key;
    uint32_t Order;  // as appended
};

TEST(ScratchSortTest, VisitsAsAStableSortAcrossRuns)
{
    struct TCase {
        uint64_t Records, RunSize;
        uint32_t Keys;  // distinct keys drawn from
    };
    for (const TCase& test : {TCase {0, 4, 10}, TCase {1, 4, 10}, TCase {7, 7, 3}, TCase {100, 8, 5},
                              TCase {1000, 33, 1}, TCase {5000, 64, 4000}, TCase {5000, 5000, 50}}) {
        std::mt19937 random(static_cast<uint32_t>(test.Records * 31 + test.RunSize));
        std::uniform_int_distribution<uint32_t> key(0, test.Keys - 1);
        TScratchArray<TKeyed> records;
        std::vector<TKeyed> expected;
        for (uint32_t n = 0; n < test.Records; ++n) {
            expected.push_back({key(random), n});
            records.Append(expected.back());
        }
        const auto before = [](const TKeyed& A, const TKeyed& B) { return A.Key < B.Key; };
        std::stable_sort(expected.begin(), expected.end(), before);
        std::vector<TKeyed> visited;
        VisitSorted(
                records, before, [&visited](const TKeyed& Record) { visited.push_back(Record); },
                test.RunSize);
        ASSERT_EQ(visited.size(), expected.size()) << test.Records << " by " << test.RunSize;
        for (size_t n = 0; n < expected.size(); ++n)
            ASSERT_TRUE(visited[n].Key == expected[n].Key && visited[n].Order == expected[n].Order)
                    << test.Records << " by " << test.RunSize << ", record " << n;
    }
}

}  // namespace
