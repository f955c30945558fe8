#pragma once
// A vector whose growth leaves the new elements of a trivial type unset, for
// a buffer the caller fills whole right after (a journal entry, a block of
// index keys): no pass that zeroes megabytes only to write over them.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template<class T> struct DefaultInitAllocator : std::allocator<T> {
    template<class U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;

    template<class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template<class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template<class T> using UninitializedVector = std::vector<T, DefaultInitAllocator<T>>;
