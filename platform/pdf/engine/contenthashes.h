#pragma once
// Two hashes of some bytes, by which the engine tells contents apart quickly: a
// picture is taken for one stored before only when both agree, with its size;
// named destinations are sorted by them, their names telling apart those whose
// hashes agree.

#include <cstddef>
#include <cstdint>
#include <utility>

std::pair<uint64_t, uint64_t> ContentHashes(const char* Data, size_t Size);
