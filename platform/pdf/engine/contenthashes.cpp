#include "platform/pdf/engine/contenthashes.h"

#include <algorithm>
#include <bit>
#include <cstring>

// One pass of four lanes, eight bytes each, which the processor runs side by
// side (a bitmap page's pixels are hashed once a page); the lanes then mixed
// into each hash by a mixer of its own.
std::pair<uint64_t, uint64_t> ContentHashes(const char* Data, size_t Size)
{
    constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ull, Prime2 = 0xC2B2AE3D27D4EB4Full;
    const auto round = [](uint64_t Lane, uint64_t Word) {
        return std::rotl(Lane + Word * Prime2, 31) * Prime1;
    };
    uint64_t lanes[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
    size_t at = 0;
    for (uint64_t words[4]; at + sizeof words <= Size; at += sizeof words) {
        std::memcpy(words, Data + at, sizeof words);
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = round(lanes[lane], words[lane]);
    }
    for (uint64_t word = 0; at < Size; at += sizeof word) {
        const size_t n = std::min(sizeof word, Size - at);
        word = 0;
        std::memcpy(&word, Data + at, n);
        lanes[0] = round(lanes[0], word ^ n << 56);
    }
    const auto mixed = [&lanes, &round, Size](uint64_t Seed) {
        uint64_t hash = Seed ^ Size;
        for (const uint64_t lane : lanes) {
            hash = (hash ^ round(Seed, lane)) * Prime1;
            hash ^= hash >> 29;
        }
        return hash ^ hash >> 32;
    };
    return {mixed(Prime2), mixed(0x165667B19E3779F9ull)};
}
