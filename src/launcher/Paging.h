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
        pages.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(start),
                           items.begin() + static_cast<std::ptrdiff_t>(end));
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
    if (!pages.empty() && std::all_of(pages.begin(), pages.end(), [limit](const auto& page) {
            return page.size() <= limit;
        })) {
        return pages;  // the usual case: every page fits, nothing moves
    }
    Pages<T> result;
    result.reserve(pages.size());
    std::vector<T> carried;  // the overflow of the previous page, in order
    for (auto& page : pages) {
        if (carried.empty() && page.size() <= limit) {
            result.push_back(std::move(page));
            continue;
        }
        std::vector<T> combined = std::move(carried);
        combined.insert(combined.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        carried.clear();
        if (combined.size() > limit) {
            carried.assign(std::make_move_iterator(combined.begin() + static_cast<std::ptrdiff_t>(limit)),
                           std::make_move_iterator(combined.end()));
            combined.erase(combined.begin() + static_cast<std::ptrdiff_t>(limit), combined.end());
        }
        result.push_back(std::move(combined));
    }
    // What the last page could not hold becomes new last pages, each full but the final one.
    for (std::size_t start = 0; start < carried.size(); start += limit) {
        const std::size_t end = std::min(carried.size(), start + limit);
        result.emplace_back(std::make_move_iterator(carried.begin() + static_cast<std::ptrdiff_t>(start)),
                            std::make_move_iterator(carried.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    if (result.empty()) {
        result.emplace_back();
    }
    return result;
}

// An index kept within 0 … count − 1 (0 for no pages).
[[nodiscard]] inline int clampPageIndex(int index, std::size_t count) {
    if (count == 0 || index < 0) {
        return 0;
    }
    return std::min(index, static_cast<int>(count) - 1);
}

}  // namespace tb::paging
