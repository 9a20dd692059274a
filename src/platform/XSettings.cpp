/*
 * Decodes an XSETTINGS property into a Settings value. parse checks the header length, takes the
 * byte order from the first byte and then walks each setting with a Reader whose offset only moves
 * forward. Every Reader call reports failure rather than reading past the end, and parse turns the
 * first failure into a one-line error that gives the setting's 1-based position. A name that
 * appears twice keeps the later value, because each setting is assigned into the map.
 */
#include "platform/XSettings.h"

#include <QtEndian>

namespace tb::xsettings {
namespace {

enum Type : quint8 { kInteger = 0, kString = 1, kColor = 2 };

// Reads the property front to back; every read first checks that the bytes are there.
class Reader {
public:
    Reader(QByteArrayView bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    [[nodiscard]] qsizetype left() const { return bytes_.size() - offset_; }
    // Negative counts are refused as well, so the offset can never move backwards.
    [[nodiscard]] bool skip(qsizetype count) {
        if (count < 0 || count > left()) {
            return false;
        }
        offset_ += count;
        return true;
    }
    [[nodiscard]] bool card8(quint8& value) {
        if (left() < 1) {
            return false;
        }
        value = static_cast<quint8>(bytes_[offset_++]);
        return true;
    }
    [[nodiscard]] bool card16(quint16& value) {
        if (left() < 2) {
            return false;
        }
        const auto* data = reinterpret_cast<const uchar*>(bytes_.data() + offset_);
        value = bigEndian_ ? qFromBigEndian<quint16>(data) : qFromLittleEndian<quint16>(data);
        offset_ += 2;
        return true;
    }
    [[nodiscard]] bool card32(quint32& value) {
        if (left() < 4) {
            return false;
        }
        const auto* data = reinterpret_cast<const uchar*>(bytes_.data() + offset_);
        value = bigEndian_ ? qFromBigEndian<quint32>(data) : qFromLittleEndian<quint32>(data);
        offset_ += 4;
        return true;
    }
    // `length` bytes of text, then padding up to a multiple of four.
    [[nodiscard]] bool text(quint32 length, QString& value) {
        // The length is rounded up to a multiple of four in 64 bits, so a length near 2^32 cannot
        // wrap: 5 gives 8, and 8 stays 8. Only the padded size is checked against left(), and the
        // padding bytes are skipped unread.
        const qint64 padded = (static_cast<qint64>(length) + 3) / 4 * 4;
        if (padded > left()) {
            return false;
        }
        // Only `length` bytes are decoded, and the padding is left out of the text.
        value = QString::fromUtf8(bytes_.data() + offset_, static_cast<qsizetype>(length));
        offset_ += static_cast<qsizetype>(padded);
        return true;
    }

private:
    QByteArrayView bytes_;
    qsizetype offset_ = 0;
    bool bigEndian_;
};

}  // namespace

Result<Settings> parse(QByteArrayView bytes) {
    // Twelve bytes is the fixed header: the order byte, three more bytes, the serial and the
    // count.
    if (bytes.size() < 12) {
        return Error{QStringLiteral("the settings property is shorter than its header")};
    }
    const auto order = static_cast<quint8>(bytes[0]);
    // Only 0 and 1 are accepted, and 1 selects big-endian reads in the Reader.
    if (order > 1) {
        return Error{QStringLiteral("the settings property names no byte order")};
    }
    Reader reader(bytes, order == 1);
    Settings settings;
    quint32 count = 0;
    // skip(4) passes over the order byte already read through bytes[0] and the three bytes after
    // it.
    if (!reader.skip(4) || !reader.card32(settings.serial) || !reader.card32(count)) {
        return Error{QStringLiteral("the settings property is shorter than its header")};
    }
    // No allocation follows from the count: each setting is read from bytes that are there.
    for (quint32 index = 0; index < count; ++index) {
        // index + 1 makes the position in messages 1-based, so the first setting is "setting 1".
        const auto truncated = [index] {
            return Error{QStringLiteral("setting %1 of the settings property is cut short").arg(index + 1)};
        };
        quint8 type = 0;
        quint16 nameLength = 0;
        QString name;
        quint32 lastChange = 0;
        // Each setting begins with its type byte, one unused byte, the name length and the name
        // padded to four. The last-change serial is read only to move past it and is not stored.
        if (!reader.card8(type) || !reader.skip(1) || !reader.card16(nameLength) || !reader.text(nameLength, name) ||
            !reader.card32(lastChange)) {
            return truncated();
        }
        switch (type) {
            case kInteger: {
                quint32 value = 0;
                if (!reader.card32(value)) {
                    return truncated();
                }
                // The cast reads the unsigned bits as signed, so 0xFFFFFFFF is stored as -1.
                settings.values[name] = static_cast<qint32>(value);
                break;
            }
            case kString: {
                quint32 length = 0;
                QString value;
                if (!reader.card32(length) || !reader.text(length, value)) {
                    return truncated();
                }
                settings.values[name] = value;
                break;
            }
            case kColor: {
                // Stored in the order red, blue, green, alpha.
                Color color;
                if (!reader.card16(color.red) || !reader.card16(color.blue) || !reader.card16(color.green) ||
                    !reader.card16(color.alpha)) {
                    return truncated();
                }
                settings.values[name] = color;
                break;
            }
            default:
                // An unknown type stops the whole parse, since the size of its value, and so where
                // the next setting starts, cannot be known.
                return Error{QStringLiteral("setting %1 of the settings property has the unknown type %2")
                                 .arg(index + 1)
                                 .arg(type)};
        }
    }
    return settings;
}

}  // namespace tb::xsettings
