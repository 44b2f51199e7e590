// Heap arrays of a decomposition.
//
// Every buffer the library hands out or works in comes from here: the size is
// computed without overflow, a failure is a null pointer that the caller
// must handle, and the test build can make the Nth allocation fail.
#ifndef EMD_CORE_ALLOC_H
#define EMD_CORE_ALLOC_H

#include <cstddef>
#include <cstdlib>

namespace emd::detail {

// count * size bytes from malloc, or null when the product overflows or the
// heap is exhausted. A request for 0 bytes still returns a unique block.
void *allocate_bytes(std::size_t count, std::size_t size) noexcept;

template <class T>
T *allocate(std::size_t count) noexcept {
    return static_cast<T *>(allocate_bytes(count, sizeof(T)));
}

// The same, with every byte cleared (calloc: fresh pages are not touched
// until used, so a large array that is only partly used costs only that part).
void *allocate_zeroed_bytes(std::size_t count, std::size_t size) noexcept;

template <class T>
T *allocate_zeroed(std::size_t count) noexcept {
    return static_cast<T *>(allocate_zeroed_bytes(count, sizeof(T)));
}

// block (from these allocators, or null) resized to count * size bytes,
// keeping its contents; null, with block untouched, on failure.
void *reallocate_bytes(void *block, std::size_t count, std::size_t size) noexcept;

inline void release(void *block) noexcept { std::free(block); }

// Hands the pages of freed blocks back to the system where the C library
// keeps them (glibc holds freed blocks below its mmap threshold, which rises
// as large blocks are freed, inside its heap, still resident): called where
// a command has just released large arrays and is about to allocate
// others, so that what was released no longer counts against its peak.
void give_back_freed_memory() noexcept;

// The whole pages inside [block, block + bytes) stay the caller's, but the
// system may take them back when it runs short of memory; what it takes
// reads as zeros afterwards. For arrays kept between calls whose contents
// do not matter: kept, their pages need not be cleared again; taken, they
// cost nothing. Elsewhere than Linux, nothing.
void lend_pages(void *block, std::size_t bytes) noexcept;

// The whole pages inside [block, block + bytes) handed back to the system
// now, for the part of a block that will not be read again before the
// block is freed: it no longer counts against the caller's peak. What is
// read there afterwards is zeros. Elsewhere than Linux, nothing.
void drop_pages(void *block, std::size_t bytes) noexcept;

// Frees a block at the end of a scope unless released to a new owner.
template <class T>
class HeapArray {
public:
    HeapArray() noexcept = default;
    explicit HeapArray(std::size_t count) noexcept : data_(allocate<T>(count)) {}
    HeapArray(const HeapArray &) = delete;
    HeapArray &operator=(const HeapArray &) = delete;
    HeapArray(HeapArray &&other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    HeapArray &operator=(HeapArray &&other) noexcept {
        if (this != &other) {
            release(data_);
            data_ = other.data_;
            other.data_ = nullptr;
        }
        return *this;
    }
    ~HeapArray() { release(data_); }

    // Take ownership of a block from allocate().
    static HeapArray adopt(T *block) noexcept {
        HeapArray a;
        a.data_ = block;
        return a;
    }

    T *get() const noexcept { return data_; }
    explicit operator bool() const noexcept { return data_ != nullptr; }
    T &operator[](std::size_t i) const noexcept { return data_[i]; }
    T *take() noexcept {
        T *p = data_;
        data_ = nullptr;
        return p;
    }

private:
    T *data_ = nullptr;
};

#ifdef EMD_FAULT_INJECTION
// Test build only: the nth allocation from now (1 = the next) fails, and
// every one after it succeeds again; 0 turns the injection off.
void fail_allocation(long nth) noexcept;
// Allocations made since the last fail_allocation call.
long allocations_made() noexcept;
#endif

}  // namespace emd::detail

#endif  // EMD_CORE_ALLOC_H
