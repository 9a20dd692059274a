#include "launcher/Paging.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tb::paging {
namespace {

std::vector<int> range(int from, int count) {
    std::vector<int> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), from);
    return values;
}

std::vector<std::size_t> sizes(const Pages<int>& pages) {
    std::vector<std::size_t> result;
    for (const auto& page : pages) {
        result.push_back(page.size());
    }
    return result;
}

TEST(Paging, ChunkIntoPages) {
    EXPECT_EQ(sizes(chunkIntoPages(range(0, 13), 4, 3)), (std::vector<std::size_t>{12, 1}));
    EXPECT_EQ(sizes(chunkIntoPages(range(0, 36), 7, 5)), (std::vector<std::size_t>{35, 1}));
    EXPECT_EQ(sizes(chunkIntoPages(range(0, 35), 7, 5)), (std::vector<std::size_t>{35}));
    EXPECT_EQ(sizes(chunkIntoPages(std::vector<int>{}, 7, 5)), (std::vector<std::size_t>{0}));
    // A degenerate grid still makes pages of one.
    EXPECT_EQ(sizes(chunkIntoPages(range(0, 3), 0, 5)), (std::vector<std::size_t>{1, 1, 1}));
    const auto pages = chunkIntoPages(range(0, 13), 4, 3);
    EXPECT_EQ(pages[1], (std::vector<int>{12}));
}

TEST(Paging, SplitCarriesOverflowForwardWithoutFillingShortPages) {
    // Two root pages of 40 on a 7 × 5 grid: 35, then the 5 carried items before the next
    // page's 40 (45 → 35 + 10 carried to a new last page).
    const auto split = splitOverflowingPages<int>({range(0, 40), range(100, 40)}, 35);
    EXPECT_EQ(sizes(split), (std::vector<std::size_t>{35, 35, 10}));
    EXPECT_EQ(split[1].front(), 35);
    EXPECT_EQ(split[1][5], 100);
    EXPECT_EQ(split[2].back(), 139);

    // A short page stays short; a full one is untouched.
    EXPECT_EQ(sizes(splitOverflowingPages<int>({range(0, 3), range(10, 35), range(50, 1)}, 35)),
              (std::vector<std::size_t>{3, 35, 1}));
    // A last page of 40 gives a final page of 5.
    EXPECT_EQ(sizes(splitOverflowingPages<int>({range(0, 10), range(10, 40)}, 35)),
              (std::vector<std::size_t>{10, 35, 5}));
    // Shrinking carries the overflow page by page; growing merges nothing.
    EXPECT_EQ(sizes(splitOverflowingPages<int>({range(0, 35), range(35, 35)}, 30)),
              (std::vector<std::size_t>{30, 30, 10}));
    EXPECT_EQ(sizes(splitOverflowingPages<int>({range(0, 30), range(30, 30), range(60, 10)}, 81)),
              (std::vector<std::size_t>{30, 30, 10}));
    EXPECT_EQ(sizes(splitOverflowingPages<int>({}, 35)), (std::vector<std::size_t>{0}));
    // A last page far over capacity becomes as many new pages as it takes, in order.
    const auto long_ = splitOverflowingPages<int>({range(0, 2), range(10, 100)}, 35);
    EXPECT_EQ(sizes(long_), (std::vector<std::size_t>{2, 35, 35, 30}));
    EXPECT_EQ(long_[3].front(), 80);
    EXPECT_EQ(long_[3].back(), 109);
    // Overflow carried into a short page makes it longer but never past capacity.
    EXPECT_EQ(sizes(splitOverflowingPages<int>({range(0, 40), range(40, 3), range(50, 1)}, 35)),
              (std::vector<std::size_t>{35, 8, 1}));
}

TEST(Paging, ClampPageIndex) {
    EXPECT_EQ(clampPageIndex(-1, 3), 0);
    EXPECT_EQ(clampPageIndex(5, 3), 2);
    EXPECT_EQ(clampPageIndex(1, 3), 1);
    EXPECT_EQ(clampPageIndex(4, 0), 0);
}

}  // namespace
}  // namespace tb::paging
