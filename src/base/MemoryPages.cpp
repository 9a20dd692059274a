/*
 * Pre-faults memory: wholePages rounds a range inward to page boundaries, populate maps those
 * pages with one madvise call on Linux and does nothing elsewhere, and warm walks the range
 * backwards in 64-page steps, populating each step then reading one byte per page.
 */
#include "base/MemoryPages.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, and nothing is lost
#endif

namespace tb::memory {

namespace {

std::uintptr_t pageSize() {
#if defined(__linux__)
    // Queried once and kept in a function-local static.
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
#else
    return 4096;
#endif
}

// The whole pages inside the range: [first, last).
std::pair<std::uintptr_t, std::uintptr_t> wholePages(const void* data, std::size_t bytes) {
    const std::uintptr_t page = pageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down, dropping partial pages: with 4096-byte pages, bytes
    // 100 to 9000 cover only the page at 4096.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(page - 1);
    // A range inside one page gives last below first; max turns it into an empty range.
    return {first, std::max(first, last)};
}

}  // namespace

void populate(const void* data, std::size_t bytes) {
#if defined(__linux__)
    const auto [first, last] = wholePages(data, bytes);
    if (last > first) {
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

void warm(const void* data, std::size_t bytes) {
    const auto [first, last] = wholePages(data, bytes);
    const std::uintptr_t page = pageSize();
    // In steps, from the end: each step mapped in one call, then read.
    const std::uintptr_t step = 64 * page;
    for (std::uintptr_t end = last; end > first;) {
        const std::uintptr_t begin = end - std::min(step, end - first);
        populate(reinterpret_cast<const void*>(begin), end - begin);
        for (std::uintptr_t at = begin; at < end; at += page) {
            (void)*reinterpret_cast<const volatile char*>(at);
        }
        end = begin;
    }
}

}  // namespace tb::memory
