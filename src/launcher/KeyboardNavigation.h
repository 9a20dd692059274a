#pragma once

#include <QString>

#include <optional>

namespace tb::keyboard {

enum class Direction { left, right, up, down };

// Where an arrow key takes the selection on the displayed page.
struct SelectionMove {
    enum class Kind { none, select, nextPage, previousPage };
    Kind kind = Kind::none;
    int index = 0;  // for select
    friend bool operator==(const SelectionMove&, const SelectionMove&) = default;
};

// Reading order within the page (rows of `perRow`), and across pages at the first and last
// item when there are at least two pages. With nothing selected every arrow selects item 0.
[[nodiscard]] SelectionMove moveSelection(Direction direction, std::optional<int> selected, int count, int perRow,
                                          int pageCount);

// Typed characters that go to the search field: not empty, and every character a letter, a
// digit, punctuation, a symbol or the plain space.
[[nodiscard]] bool isSearchInput(const QString& text);

}  // namespace tb::keyboard
