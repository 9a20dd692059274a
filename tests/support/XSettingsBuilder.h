/*
 * Builds an XSETTINGS property as bytes so that parsers can be tested in either byte order. Each
 * adder writes a setting's header and value into `body_` and increments the setting count. bytes()
 * then puts the byte-order flag, the serial and the count in front of that body. Adders return the
 * builder so that calls can be chained.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace tb::test {

// Builds an XSETTINGS property as a settings manager writes it, in either byte order.
class XSettingsBuilder {
public:
    // Defaults to little-endian with serial 1; the serial is also stamped into each setting's
    // header.
    explicit XSettingsBuilder(bool bigEndian = false, quint32 serial = 1) : bigEndian_(bigEndian), serial_(serial) {}

    XSettingsBuilder& integer(const QByteArray& name, qint32 value) {
        header(0, name);
        card32(static_cast<quint32>(value));
        return count();
    }
    XSettingsBuilder& string(const QByteArray& name, const QByteArray& value) {
        header(1, name);
        card32(static_cast<quint32>(value.size()));
        padded(value);
        return count();
    }
    // Each channel is written as a 16-bit value in the builder's byte order.
    XSettingsBuilder& color(const QByteArray& name, quint16 red, quint16 green, quint16 blue, quint16 alpha) {
        header(2, name);
        card16(red);
        card16(blue);
        card16(green);
        card16(alpha);
        return count();
    }
    // The whole property; `declaredCount` overrides the number of settings it claims.
    [[nodiscard]] QByteArray bytes(qint64 declaredCount = -1) const {
        QByteArray out;
        // A byte-order flag, three zero bytes of padding, the 32-bit serial and the 32-bit count
        // come before the settings.
        out.append(static_cast<char>(bigEndian_ ? 1 : 0));
        out.append(3, '\0');
        append32(out, serial_);
        // A negative `declaredCount` uses the true count; for example bytes(5) after two adders
        // claims five settings while holding two.
        append32(out, declaredCount >= 0 ? static_cast<quint32>(declaredCount) : count_);
        return out + body_;
    }

private:
    // Writes the type byte, a zero byte, the 16-bit name length, the padded name and then the
    // serial.
    void header(quint8 type, const QByteArray& name) {
        body_.append(static_cast<char>(type));
        body_.append('\0');
        card16(static_cast<quint16>(name.size()));
        padded(name);
        card32(serial_);  // last change
    }
    XSettingsBuilder& count() {
        ++count_;
        return *this;
    }
    void padded(const QByteArray& text) {
        body_ += text;
        // Pads to a multiple of four bytes: a 5-byte name gets 3 zero bytes, and an 8-byte name
        // gets none.
        body_.append((4 - text.size() % 4) % 4, '\0');
    }
    void card16(quint16 value) {
        uchar data[2];
        bigEndian_ ? qToBigEndian(value, data) : qToLittleEndian(value, data);
        body_.append(reinterpret_cast<const char*>(data), 2);
    }
    void card32(quint32 value) { append32(body_, value); }
    // Takes its target buffer so that bytes(), which is const, can write the header fields into
    // its own output and not into `body_`.
    void append32(QByteArray& out, quint32 value) const {
        uchar data[4];
        bigEndian_ ? qToBigEndian(value, data) : qToLittleEndian(value, data);
        out.append(reinterpret_cast<const char*>(data), 4);
    }

    bool bigEndian_;
    quint32 serial_;
    quint32 count_ = 0;
    QByteArray body_;
};

}  // namespace tb::test
