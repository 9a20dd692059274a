/*
 * Turns settings into text and back for the command-line config tool. Reads go through valueText,
 * which compares the key with each ConfigurationManager key constant in turn and prints numbers in
 * fixed notation. Writes go through assignFromText. It looks up the key's kind in keyTable, parses
 * the text for that kind and range-checks the integer keys. Only then does it assign through the
 * setting, so the setting's validator and commit hook run. The parsers return nullopt rather than
 * partial values, so malformed text never reaches a setting.
 */
#include "config/SettingsText.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tb::settings_text {

namespace {

// Linear scan of the key table; the first entry with a matching key gives the kind, and an unknown
// key gives none.
std::optional<ConfigurationManager::Kind> kindOf(const QString& key) {
    for (const auto& info : ConfigurationManager::keyTable()) {
        if (info.key == key) {
            return info.kind;
        }
    }
    return std::nullopt;
}

Error unknownKey(const QString& key) {
    return Error{QStringLiteral("unknown settings key \"%1\" (see tilebloomctl config list)").arg(key)};
}

std::optional<double> parseDecimal(const QString& text) {
    // Digits with an optional sign, fraction and exponent; no hexadecimal, inf or nan.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    // The regex has already ruled out inf, nan, hex and spaces; from_chars does not take a leading
    // '+', so that sign is stepped over.
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData() + (bytes.startsWith('+') ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, bytes.constData() + bytes.size(), value);
    // Rejects overflow such as "1e400" (an out-of-range error) and any characters from_chars left
    // unread.
    if (error != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseWhole(const QString& text) {
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!whole.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // toInt reports failure for values beyond int, so "99999999999" passes the regex but still
    // yields nullopt.
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QString formatNumber(double value) {
    // -0 compares equal to 0, so it prints as "0" and not as "-0".
    if (value == 0) {
        return QStringLiteral("0");  // also for -0
    }
    // to_chars without a precision gives the shortest text that reads back exactly, e.g. 0.1 gives
    // "0.1". Fixed notation of the largest double needs about 309 digits, so 400 chars fit any
    // finite value.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) {
        return QString::number(value, 'f');
    }
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

QString formatDate(const QDateTime& date) { return date.toUTC().toString(Qt::ISODateWithMs); }

Result<QString> valueText(const ConfigurationManager& settings, const QString& key) {
    using Keys = ConfigurationManager;
    if (key == Keys::kRowsKey) return formatNumber(settings.rows.get());
    if (key == Keys::kColumnsKey) return formatNumber(settings.columns.get());
    if (key == Keys::kFullscreenKey) return QString::fromLatin1(settings.isLauncherFullscreen.get() ? "true" : "false");
    if (key == Keys::kHasCompletedOnboardingKey)
        return QString::fromLatin1(settings.hasCompletedOnboarding.get() ? "true" : "false");
    if (key == Keys::kPinchFingerCountKey) return QString::number(settings.pinchFingerCount.get());
    if (key == Keys::kHotCornersKey) return QString::number(settings.hotCorners.get().rawValue);
    if (key == Keys::kPageGestureThresholdKey) return formatNumber(settings.pageGestureThreshold.get());
    if (key == Keys::kInstalledDateKey) {
        const auto date = settings.installedDate();
        // An absent installation date reads as empty text rather than as an error.
        return date ? formatDate(*date) : QString();
    }
    return unknownKey(key);
}

std::optional<Error> assignFromText(ConfigurationManager& settings, const QString& key, const QString& text) {
    using Keys = ConfigurationManager;
    const auto kind = kindOf(key);
    if (!kind) {
        return unknownKey(key);
    }
    switch (*kind) {
    case Keys::Kind::date:
        return Error{QStringLiteral("%1 is read-only").arg(key)};
    case Keys::Kind::boolean: {
        if (text != QStringLiteral("true") && text != QStringLiteral("false")) {
            return Error{QStringLiteral("%1 takes true or false, not \"%2\"").arg(key, text)};
        }
        // Any Boolean key other than the fullscreen key assigns hasCompletedOnboarding.
        auto& setting = key == Keys::kFullscreenKey ? settings.isLauncherFullscreen : settings.hasCompletedOnboarding;
        setting.set(text == QStringLiteral("true"));
        return std::nullopt;
    }
    case Keys::Kind::integer: {
        const auto value = parseWhole(text);
        if (!value) {
            return Error{QStringLiteral("%1 takes a whole number, not \"%2\"").arg(key, text)};
        }
        // Only the values the program can use: the general pane's finger counts, the four corners.
        if (key == Keys::kPinchFingerCountKey) {
            // So 0 (off), 3, 4 and 5 pass, while 1, 2 and 6 are refused.
            if (*value != 0 && (*value < 3 || *value > 5)) {
                return Error{QStringLiteral("%1 takes 0 (off) or 3 to 5, not %2").arg(key, text)};
            }
            settings.pinchFingerCount.set(*value);
        } else {
            // 15 is all four corner bits (1|2|4|8), so every combination of corners passes and no
            // other bit can be set.
            if (*value < 0 || *value > 15) {
                return Error{QStringLiteral("%1 takes a whole number from 0 to 15, not %2").arg(key, text)};
            }
            settings.hotCorners.set(HotCornerOptions{*value});
        }
        return std::nullopt;
    }
    case Keys::Kind::number: {
        const auto value = parseDecimal(text);
        if (!value) {
            return Error{QStringLiteral("%1 takes a decimal number, not \"%2\"").arg(key, text)};
        }
        // Any number key other than rows and columns assigns pageGestureThreshold.
        auto& setting = key == Keys::kRowsKey      ? settings.rows
                        : key == Keys::kColumnsKey ? settings.columns
                                                   : settings.pageGestureThreshold;
        // set runs the setting's validator, so the kept value may differ from the parsed one, and
        // then commits it.
        setting.set(*value);
        return std::nullopt;
    }
    }
    // Reached only for a kind that none of the four cases handles.
    return unknownKey(key);
}

}  // namespace tb::settings_text
