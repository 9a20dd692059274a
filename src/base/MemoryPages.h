#pragma once

#include <cstddef>

namespace tb::memory {

// Fresh memory costs a page fault on its first touch, about 15 µs a page on a virtual machine
// (8 MB: some 30 ms). Mapping the pages in one call first, and reading them once, leaves the
// later writes of any thread free of faults; done on a spare thread, the cost leaves the one
// that draws a frame. Neither changes what the memory holds.

// Maps the whole pages inside [data, data + bytes) in one call. A no-op where the system cannot.
void populate(const void* data, std::size_t bytes);

// Maps the pages, then reads each once, from the last page to the first (whoever writes the
// buffer meanwhile usually starts at its top: the two meet instead of racing over the same
// pages). The memory must stay mapped until it returns.
void warm(const void* data, std::size_t bytes);

}  // namespace tb::memory
