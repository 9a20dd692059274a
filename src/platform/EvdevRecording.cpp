/*
 * Parses a text recording line by line into axis ranges and an event list, then replays the events
 * through an EvdevContactConverter to get contact frames. parse stops at the first line it cannot
 * read and names it by a 1-based line number. Header lines are skipped, A: lines fill the
 * converter's axes and E: lines become events in file order. The slot count is set from the slot
 * axis only after every line has been read.
 */
#include "platform/EvdevRecording.h"

#include <QList>
#include <QString>

#include <limits>

namespace tb {
namespace {

Error lineError(int line, const QString& message) {
    return Error{QStringLiteral("line %1: %2").arg(line).arg(message)};
}

// Accepts text only when it converts fully in the given base and lies within minimum…maximum; out
// is written only on success.
bool parseInt(const QByteArray& text, int base, std::int64_t minimum, std::int64_t maximum, std::int64_t* out) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, base);
    if (!ok || value < minimum || value > maximum) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

Result<EvdevRecording> EvdevRecording::parse(const QByteArray& text) {
    EvdevRecording recording;
    int slotMaximum = -1;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = static_cast<int>(index) + 1;
        // simplified trims the line and collapses whitespace runs to single spaces, so a trailing
        // carriage return disappears and split(' ') yields no empty fields.
        const QByteArray line = lines[index].simplified();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("N:") || line.startsWith("I:") ||
            line.startsWith("P:") || line.startsWith("B:")) {
            continue;
        }
        const QList<QByteArray> fields = line.split(' ');
        constexpr std::int64_t i32min = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
        if (fields[0] == "A:") {
            std::int64_t values[6] = {};
            // An axis line needs exactly seven fields. The code is hexadecimal and within 16 bits,
            // and the other five are decimal and within 32-bit range. FUZZ and FLAT are checked
            // but not kept.
            bool ok = fields.size() == 7 && parseInt(fields[1], 16, 0, 0xffff, &values[0]);
            for (int i = 1; ok && i < 6; ++i) {
                ok = parseInt(fields[i + 1], 10, i32min, i32max, &values[i]);
            }
            if (!ok) {
                return lineError(lineNumber, QStringLiteral("expected A: CODE MIN MAX FUZZ FLAT RES"));
            }
            // Keeps MIN, MAX and RES, the values at indices 1, 2 and 5.
            const EvdevAxis axis{static_cast<std::int32_t>(values[1]), static_cast<std::int32_t>(values[2]),
                                 static_cast<std::int32_t>(values[5])};
            // Axes the converter does not use are read and then ignored.
            switch (values[0]) {
                case evdev_codes::kAbsMtPositionX:
                    recording.axes.x = axis;
                    break;
                case evdev_codes::kAbsMtPositionY:
                    recording.axes.y = axis;
                    break;
                case evdev_codes::kAbsMtPressure:
                    recording.axes.pressure = axis;
                    break;
                case evdev_codes::kAbsMtTouchMajor:
                    recording.axes.touchMajor = axis;
                    break;
                case evdev_codes::kAbsMtSlot:
                    // A slot axis of 0…9 gives a slot count of 10 once parsing ends; without one,
                    // the default count in Axes stays.
                    slotMaximum = axis.maximum;
                    break;
                default:
                    break;
            }
            continue;
        }
        if (fields[0] == "E:") {
            if (fields.size() != 5) {
                return lineError(lineNumber, QStringLiteral("expected E: SEC.USEC TYPE CODE VALUE"));
            }
            const QList<QByteArray> time = fields[1].split('.');
            std::int64_t sec = 0;
            std::int64_t usec = 0;
            std::int64_t type = 0;
            std::int64_t code = 0;
            std::int64_t value = 0;
            // Microseconds must be exactly six digits: "12.000500" is 12 s and 500 µs, while
            // "12.5" is rejected instead of being read as 5 µs. Seconds are capped at half the
            // 64-bit range.
            if (time.size() != 2 || time[1].size() != 6 ||
                !parseInt(time[0], 10, 0, std::numeric_limits<std::int64_t>::max() / 2, &sec) ||
                !parseInt(time[1], 10, 0, 999999, &usec)) {
                return lineError(lineNumber, QStringLiteral("bad time \"%1\"").arg(QString::fromUtf8(fields[1])));
            }
            if (!parseInt(fields[2], 16, 0, 0xffff, &type) || !parseInt(fields[3], 16, 0, 0xffff, &code) ||
                !parseInt(fields[4], 10, i32min, i32max, &value)) {
                return lineError(lineNumber, QStringLiteral("bad event \"%1\"").arg(QString::fromUtf8(line)));
            }
            recording.events.push_back({sec, usec, static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code),
                                        static_cast<std::int32_t>(value)});
            continue;
        }
        // Any other line is an error; only its first 40 bytes are quoted, to keep the message
        // short.
        return lineError(lineNumber, QStringLiteral("unknown line \"%1\"").arg(QString::fromUtf8(line.left(40))));
    }
    // Applied after the loop, so the slot axis line may come anywhere, even after the events.
    if (slotMaximum >= 0) {
        recording.axes.slotCount = slotMaximum + 1;
    }
    return recording;
}

std::vector<ContactFrame> EvdevRecording::frames() const {
    // A fresh converter on each call, so replay starts at slot 0 with every slot lifted and frame
    // numbers from 1, and repeated calls give equal results.
    EvdevContactConverter converter(axes);
    std::vector<ContactFrame> result;
    for (const EvdevEvent& event : events) {
        if (auto frame = converter.feed(event)) {
            result.push_back(std::move(*frame));
        }
    }
    return result;
}

}  // namespace tb
