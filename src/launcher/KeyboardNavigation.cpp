/*
 * Holds pure keyboard rules. moveSelection maps an arrow key to a new selection or a page change.
 * isSearchInput decides whether typed text goes to the search field.
 */
#include "launcher/KeyboardNavigation.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace tb::keyboard {

SelectionMove moveSelection(Direction direction, std::optional<int> selected, int count, int perRow, int pageCount) {
    using Kind = SelectionMove::Kind;
    // An empty page, or a row width below 1, allows no move.
    if (count <= 0 || perRow < 1) {
        return {};
    }
    // A missing or out-of-range selection selects item 0, whatever the direction.
    if (!selected || *selected < 0 || *selected >= count) {
        return {Kind::select, 0};
    }
    const int c = *selected;
    switch (direction) {
        case Direction::right:
            if (c < count - 1) {
                return {Kind::select, c + 1};
            }
            // Index 0 carries no meaning for a page move.
            return pageCount >= 2 ? SelectionMove{Kind::nextPage, 0} : SelectionMove{};
        case Direction::left:
            if (c >= 1) {
                return {Kind::select, c - 1};
            }
            return pageCount >= 2 ? SelectionMove{Kind::previousPage, 0} : SelectionMove{};
        case Direction::up:
            // Moving up from the first row does nothing. Example: with perRow 6, moving up from 8
            // selects 2.
            return c < perRow ? SelectionMove{} : SelectionMove{Kind::select, std::max(0, c - perRow)};
        case Direction::down: {
            // Clamped to the last item: with count 10 and perRow 4, moving down from 7 selects 9,
            // and moving down from 9 does nothing.
            const int target = std::min(c + perRow, count - 1);
            return target == c ? SelectionMove{} : SelectionMove{Kind::select, target};
        }
    }
    return {};
}

bool isSearchInput(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    // Going through UCS-4 checks each code point whole, so a character outside the BMP is not
    // split into surrogate halves.
    for (const char32_t scalar : text.toUcs4()) {
        // Only U+0020 passes among separators; tabs, newlines, other spaces, control characters
        // and marks make the text non-search input.
        if (scalar == U' ') {
            continue;
        }
        const QChar::Category category = QChar::category(scalar);
        switch (category) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Number_DecimalDigit:
            case QChar::Number_Letter:
            case QChar::Number_Other:
            case QChar::Punctuation_Connector:
            case QChar::Punctuation_Dash:
            case QChar::Punctuation_Open:
            case QChar::Punctuation_Close:
            case QChar::Punctuation_InitialQuote:
            case QChar::Punctuation_FinalQuote:
            case QChar::Punctuation_Other:
            case QChar::Symbol_Math:
            case QChar::Symbol_Currency:
            case QChar::Symbol_Modifier:
            case QChar::Symbol_Other:
                continue;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace tb::keyboard
