#pragma once
// Fixed-size records kept in a file without a name (where TMPDIR says) rather
// than in memory: what a document needs of each of its pages and objects
// (where each object starts, the pages' numbers, the forms still to be written)
// until the end, so that memory does not grow with the pages.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class TScratchBytes {
public:
    // Throws when no scratch file can be made.
    TScratchBytes();
    ~TScratchBytes();
    TScratchBytes(const TScratchBytes&) = delete;
    TScratchBytes& operator=(const TScratchBytes&) = delete;

    void Write(uint64_t Offset, const void* Data, size_t Size);
    // Bytes never written read as zeros.
    void Read(uint64_t Offset, void* Data, size_t Size) const;

private:
    int FDescriptor;
    bool FFailed = false;
};

// Records of type T by index; a record never set reads as T {}.
template<class T> class TScratchArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    void Set(uint64_t Index, const T& Value)
    {
        FBytes.Write(Index * sizeof(T), &Value, sizeof(T));
        if (Index >= FSize)
            FSize = Index + 1;
    }
    T Get(uint64_t Index) const
    {
        T value {};
        if (Index < FSize)
            FBytes.Read(Index * sizeof(T), &value, sizeof(T));
        return value;
    }
    void Append(const T& Value) { Set(FSize, Value); }
    // Count records from Index on, at once.
    void Set(uint64_t Index, const T* Values, size_t Count)
    {
        FBytes.Write(Index * sizeof(T), Values, Count * sizeof(T));
        if (Count && Index + Count > FSize)
            FSize = Index + Count;
    }
    void Get(uint64_t Index, T* Values, size_t Count) const
    {
        FBytes.Read(Index * sizeof(T), Values, Count * sizeof(T));
    }
    uint64_t Size() const { return FSize; }

private:
    TScratchBytes FBytes;
    uint64_t FSize = 0;
};
