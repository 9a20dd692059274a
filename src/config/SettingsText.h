#pragma once

#include "base/Result.h"
#include "config/ConfigurationManager.h"

#include <QString>

#include <optional>

namespace tb {

// Settings as text, for people who script their desktop (`tilebloomctl config`).
//   numbers:  the shortest form that reads back exactly, never an exponent or a trailing ".0"
//             (5, 151, 150.5, 0.1)
//   Booleans: true / false
//   dates:    2026-12-13T08:23:20.123Z (UTC, milliseconds)
namespace settings_text {

[[nodiscard]] QString formatNumber(double value);
[[nodiscard]] QString formatDate(const QDateTime& date);

// The current value of a settings key as text; an empty text for an installation date that
// is not stored as a date. Fails for a key that is not in the settings table.
[[nodiscard]] Result<QString> valueText(const ConfigurationManager& settings, const QString& key);

// Parses `text` for the key's kind and assigns it through the settings (so validation
// applies). Accepted: true/false for Booleans, finite decimal numbers in the C locale, whole
// numbers only for the integer keys (pinch fingers 0 or 3 to 5, hot corners 0 to 15). The
// installation date is read-only. On failure nothing is assigned.
[[nodiscard]] std::optional<Error> assignFromText(ConfigurationManager& settings, const QString& key,
                                                  const QString& text);

}  // namespace settings_text
}  // namespace tb
