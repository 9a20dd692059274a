/*
 * Turns the text form of recorded contact frames into ContactFrame values, stopping at the first
 * bad line with an error that names it. Each line is whitespace-normalized and split into a
 * timestamp, a frame number and x,y,state contacts. The small parse helpers accept only finite
 * numbers that fit their target type, and parse also checks that timestamps stay within range and
 * never decrease.
 */
#include "input/ContactFrameFile.h"

#include <QList>
#include <QString>

#include <cmath>
#include <limits>

namespace tb::contact_frame_file {
namespace {

// Timestamps beyond this many seconds (about the year 2096 counted from 1970) are refused: the
// replay turns the time between two frames into whole nanoseconds, which must not overflow.
constexpr double kLargestTimestamp = 4e9;

// Line numbers count from 1 over every line of the text, skipped blank and comment lines included,
// so they match the file as written.
Error lineError(int line, const QString& message) {
    return Error{QStringLiteral("line %1: %2").arg(line).arg(message)};
}

bool parseDouble(const QByteArray& text, double* out) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Infinity and NaN are refused as well as text that does not parse, so every accepted
    // timestamp or coordinate is a finite number.
    if (!ok || !std::isfinite(value)) {
        return false;
    }
    *out = value;
    return true;
}

bool parseFloat(const QByteArray& text, float* out) {
    double value = 0;
    // A finite double beyond the float range, such as 1e39, would turn into infinity when
    // narrowed, so it is refused here.
    if (!parseDouble(text, &value) || std::abs(value) > std::numeric_limits<float>::max()) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

bool parseInt32(const QByteArray& text, std::int32_t* out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

Result<std::vector<ContactFrame>> parse(const QByteArray& text) {
    std::vector<ContactFrame> frames;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = static_cast<int>(index) + 1;
        // simplified() trims both ends and collapses runs of spaces and tabs into one space, so
        // the split on ' ' below never yields empty fields, and a trailing carriage return is
        // dropped too.
        const QByteArray line = lines[index].simplified();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2) {
            return lineError(lineNumber, QStringLiteral("expected TIMESTAMP FRAME and contacts x,y,state"));
        }
        ContactFrame frame;
        if (!parseDouble(fields[0], &frame.timestamp) || std::abs(frame.timestamp) > kLargestTimestamp) {
            return lineError(lineNumber, QStringLiteral("bad timestamp \"%1\"").arg(QString::fromUtf8(fields[0])));
        }
        if (!parseInt32(fields[1], &frame.frame)) {
            return lineError(lineNumber, QStringLiteral("bad frame number \"%1\"").arg(QString::fromUtf8(fields[1])));
        }
        // Equal timestamps are accepted; only one strictly smaller than the previous frame's
        // fails.
        if (!frames.empty() && frame.timestamp < frames.back().timestamp) {
            return lineError(lineNumber, QStringLiteral("timestamp goes backwards"));
        }
        for (qsizetype c = 2; c < fields.size(); ++c) {
            const QList<QByteArray> parts = fields[c].split(',');
            MTTouch touch;
            if (parts.size() != 3 || !parseFloat(parts[0], &touch.normalizedX) ||
                !parseFloat(parts[1], &touch.normalizedY) || !parseInt32(parts[2], &touch.state)) {
                return lineError(
                    lineNumber,
                    QStringLiteral("bad contact \"%1\" (expected x,y,state)").arg(QString::fromUtf8(fields[c])));
            }
            touch.frame = frame.frame;
            touch.timestamp = frame.timestamp;
            // Contacts start at field 2, so the first contact gets identifier 1, the second 2, and
            // so on; numbering restarts on every line.
            touch.identifier = static_cast<std::int32_t>(c - 1);
            touch.fingerID = touch.identifier;
            frame.touches.push_back(touch);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace tb::contact_frame_file
