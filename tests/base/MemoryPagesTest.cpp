/*
 * Tests that memory::populate and memory::warm bring in exactly the pages that lie wholly inside a
 * byte range, and that neither changes the bytes. Residence is read with mincore on a fresh
 * anonymous mapping, so before each call no page is resident.
 */
#include "base/MemoryPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace tb {
namespace {

// A fresh anonymous mapping, none of its pages touched yet.
class FreshPages {
public:
    // The size is always a whole number of pages. A failed mmap leaves data_ at MAP_FAILED, which
    // valid() reports and the destructor checks before unmapping.
    explicit FreshPages(std::size_t pages) : size_(pages * pageSize()) {
        data_ = static_cast<unsigned char*>(
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~FreshPages() {
        if (data_ != MAP_FAILED) {
            munmap(data_, size_);
        }
    }
    FreshPages(const FreshPages&) = delete;
    FreshPages& operator=(const FreshPages&) = delete;

    static std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    [[nodiscard]] bool valid() const { return data_ != MAP_FAILED; }
    [[nodiscard]] unsigned char* data() const { return data_; }
    // Which pages are mapped in.
    [[nodiscard]] std::vector<bool> resident() const {
        // mincore writes one byte per page, and the low bit is set when that page is resident.
        std::vector<unsigned char> flags(size_ / pageSize());
        EXPECT_EQ(mincore(data_, size_, flags.data()), 0);
        std::vector<bool> result;
        for (unsigned char flag : flags) {
            result.push_back((flag & 1) != 0);
        }
        return result;
    }

private:
    std::size_t size_;
    unsigned char* data_;
};

TEST(MemoryPagesTest, MapsExactlyTheWholePagesInsideTheRange) {
    const std::size_t page = FreshPages::pageSize();
    struct Case {
        std::size_t offset;
        std::size_t length;
        std::vector<bool> resident;  // of 4 pages
    };
    // With offset page/2 and length 2 pages, the range covers half of page 0, all of page 1 and
    // half of page 2, so only page 1 comes in. The range from 10 to page - 10 lies inside page 0
    // without covering it, so no page comes in.
    for (const Case& c : {Case{0, 4 * page, {true, true, true, true}},
                          Case{page, 2 * page, {false, true, true, false}},
                          // Partial pages at either end belong to whoever owns the bytes beside.
                          Case{page / 2, 2 * page, {false, true, false, false}},
                          Case{10, page - 20, {false, false, false, false}}, Case{0, 0, {false, false, false, false}}}) {
        for (const bool read : {false, true}) {
            // Each call gets a new mapping, so pages brought in by one case or path cannot hide
            // the result of the next.
            FreshPages pages(4);
            ASSERT_TRUE(pages.valid());
            ASSERT_EQ(pages.resident(), std::vector<bool>(4, false));
            if (read) {
                memory::warm(pages.data() + c.offset, c.length);
            } else {
                memory::populate(pages.data() + c.offset, c.length);
            }
            EXPECT_EQ(pages.resident(), c.resident) << "offset " << c.offset << ", length " << c.length
                                                    << (read ? ", warmed" : ", populated");
        }
    }
}

TEST(MemoryPagesTest, LeavesWhatTheMemoryHoldsAsItIs) {
    // An odd size and the unaligned starts 3 and 1 make the range begin and end partway through
    // pages. The bytes count up from 7 and wrap, so any change to them would show.
    std::vector<unsigned char> buffer(5 * FreshPages::pageSize() + 123);
    std::iota(buffer.begin(), buffer.end(), static_cast<unsigned char>(7));
    const std::vector<unsigned char> before = buffer;
    memory::populate(buffer.data() + 3, buffer.size() - 3);
    memory::warm(buffer.data() + 1, buffer.size() - 1);
    EXPECT_EQ(buffer, before);
}

}  // namespace
}  // namespace tb
