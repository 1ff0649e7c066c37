#pragma once
// A vector of bytes whose resize leaves new bytes as they are. The reading buffers are filled by
// read() before they are looked at, so zeroing them first only cost time: a memset over the
// whole buffer and, on a fresh allocation, a page fault for every page of it, whether the input
// reaches that far or not (a one-row batch touched 2 MB of buffers it never used).
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace gx::cli {

template <class T> struct LeftAsIsAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    // Default construction (what resize does) leaves the value as it is; any other construction
    // is the usual one.
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<char, LeftAsIsAllocator<char>>;

} // namespace gx::cli
