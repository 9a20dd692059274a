#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tb::paging {

// Cutting item lists into pages. Templates over the item type, so the rules are the same for
// layout items and for the plain values the tests and benchmarks use.

template <typename T>
using Pages = std::vector<std::vector<T>>;

// Consecutive slices of max(1, columns × rows) items; an empty list gives one empty page.
template <typename T>
[[nodiscard]] Pages<T> chunkIntoPages(const std::vector<T>& items, int columns, int rows) {
    const std::size_t capacity = static_cast<std::size_t>(std::max(1, columns * rows));
    Pages<T> pages;
    pages.reserve(items.size() / capacity + 1);
    for (std::size_t start = 0; start < items.size(); start += capacity) {
        const std::size_t end = std::min(items.size(), start + capacity);
        pages.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(start), items.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (pages.empty()) {
        pages.emplace_back();
    }
    return pages;
}

// Carries the items past `capacity` of each page to the front of the next page (a new last page
// when there is none). Short pages stay short and pages are never merged; an empty input
// gives one empty page.
template <typename T>
[[nodiscard]] Pages<T> splitOverflowingPages(Pages<T> pages, int capacity) {
    const std::size_t limit = static_cast<std::size_t>(std::max(1, capacity));
    if (pages.empty()) {
        pages.emplace_back();
        return pages;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].size() <= limit) {
            continue;
        }
        std::vector<T> rest(std::make_move_iterator(pages[i].begin() + static_cast<std::ptrdiff_t>(limit)),
                            std::make_move_iterator(pages[i].end()));
        pages[i].erase(pages[i].begin() + static_cast<std::ptrdiff_t>(limit), pages[i].end());
        if (i + 1 == pages.size()) {
            pages.push_back(std::move(rest));
        } else {
            auto& next = pages[i + 1];
            rest.insert(rest.end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
            next = std::move(rest);
        }
    }
    return pages;
}

// An index kept within 0 … count − 1 (0 for no pages).
[[nodiscard]] inline int clampPageIndex(int index, std::size_t count) {
    if (count == 0 || index < 0) {
        return 0;
    }
    return std::min(index, static_cast<int>(count) - 1);
}

}  // namespace tb::paging
