#pragma once
// Records of a scratch array visited in sorted order without holding them all:
// sorted in memory a run at a time into a second scratch array, then the runs
// merged, a record of each in memory.

#include <algorithm>
#include <cstdint>
#include <queue>
#include <vector>

#include "platform/pdf/engine/scratcharray.h"

// Visit(record) for each record of Records in the order Before gives (a stable one:
// records Before finds equal keep their order).
template<class T, class Less, class Visitor>
void VisitSorted(const TScratchArray<T>& Records, Less Before, Visitor Visit, uint64_t RunSize = 1 << 15)
{
    struct TRecord {
        T Value;
        uint64_t At;  // among the sorted runs, which keeps equal records in their order
    };
    const auto before = [&Before](const TRecord& A, const TRecord& B) {
        return Before(A.Value, B.Value) || (!Before(B.Value, A.Value) && A.At < B.At);
    };
    TScratchArray<T> runs;
    std::vector<T> run;
    for (uint64_t start = 0; start < Records.Size(); start += RunSize) {
        run.resize(static_cast<size_t>(std::min(RunSize, Records.Size() - start)));
        Records.Get(start, run.data(), run.size());
        std::stable_sort(run.begin(), run.end(), Before);
        runs.Set(start, run.data(), run.size());
    }
    run = {};
    // The next record of each run, the first in order on top; a record's run
    // is the one its place falls in.
    const auto after = [&before](const TRecord& A, const TRecord& B) { return before(B, A); };
    std::priority_queue<TRecord, std::vector<TRecord>, decltype(after)> next(after);
    for (uint64_t start = 0; start < Records.Size(); start += RunSize)
        next.push({runs.Get(start), start});
    while (!next.empty()) {
        const TRecord record = next.top();
        next.pop();
        Visit(record.Value);
        const uint64_t following = record.At + 1;
        if (following < Records.Size() && following % RunSize != 0)
            next.push({runs.Get(following), following});
    }
}
