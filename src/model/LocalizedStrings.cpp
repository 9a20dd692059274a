/*
 * Reads chosen keys from a bundle's localized strings file. read() rejects oversized input and
 * hands property lists, recognised by their first bytes, to InfoPlist. Anything else is decoded to
 * text and passed to TextReader. TextReader is a cursor over that text: its read() repeatedly
 * skips space and comments, then takes a key token, an "=", a value token and a ";". Every helper
 * advances the shared offset at_ and reports faults at its current value.
 */
#include "model/LocalizedStrings.h"

#include "model/InfoPlist.h"

#include <QStringDecoder>

namespace tb::LocalizedStrings {

namespace {

// A small reader for the text form; every fault is reported with its offset.
class TextReader {
public:
    explicit TextReader(QString text) : text_(std::move(text)) {}

    // Entries for keys not asked for are parsed but dropped, and a repeated key keeps its last
    // value because insert replaces. Reaching the end between entries is the only successful exit,
    // so text that is empty or holds only comments gives an empty hash.
    Result<QHash<QString, QString>> read(const QStringList& keys) {
        QHash<QString, QString> values;
        for (;;) {
            if (auto error = skipSpaceAndComments())
                return *error;
            if (at_ >= text_.size())
                return values;
            auto key = token();
            if (!key)
                return key.error();
            if (auto error = expect(u'='))
                return *error;
            auto value = token();
            if (!value)
                return value.error();
            if (auto error = expect(u';'))
                return *error;
            if (keys.contains(key.value()))
                values.insert(key.value(), value.value());
        }
    }

private:
    // The reported offset counts UTF-16 units of the decoded text, not bytes of the file.
    Error fault(const char* what) const {
        return Error{QStringLiteral("The strings file has %1 at character %2.").arg(QLatin1String(what)).arg(at_)};
    }

    std::optional<Error> skipSpaceAndComments() {
        while (at_ < text_.size()) {
            const QChar c = text_[at_];
            if (c.isSpace()) {
                ++at_;
            } else if (text_.mid(at_, 2) == QLatin1String("//")) {
                while (at_ < text_.size() && text_[at_] != u'\n') ++at_;
            } else if (text_.mid(at_, 2) == QLatin1String("/*")) {
                const qsizetype end = text_.indexOf(QLatin1String("*/"), at_ + 2);
                if (end < 0)
                    return fault("an unclosed comment");
                at_ = end + 2;
            } else {
                break;
            }
        }
        return std::nullopt;
    }

    std::optional<Error> expect(char16_t c) {
        if (auto error = skipSpaceAndComments())
            return error;
        if (at_ >= text_.size() || text_[at_] != c)
            return c == u'=' ? fault("no \"=\" after a key") : fault("no \";\" after a value");
        ++at_;
        return std::nullopt;
    }

    Result<QString> token() {
        if (auto error = skipSpaceAndComments())
            return *error;
        if (at_ >= text_.size())
            return fault("a missing key or value");
        if (text_[at_] == u'"')
            return quoted();
        const qsizetype start = at_;
        // Bare words allow only letters, digits and these punctuation marks. So "key = Dateien;"
        // parses, while "key = Da teien;" fails because ";" is expected at "t".
        while (at_ < text_.size() && (text_[at_].isLetterOrNumber() || QStringView(u"_.-$:/").contains(text_[at_])))
            ++at_;
        if (at_ == start)
            return fault("an unexpected character");
        return text_.mid(start, at_ - start);
    }

    Result<QString> quoted() {
        ++at_;  // the opening quote
        QString out;
        while (at_ < text_.size()) {
            const QChar c = text_[at_++];
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unclosed
            // string.
            if (at_ >= text_.size())
                break;
            const QChar e = text_[at_++];
            switch (e.unicode()) {
                case 'n':
                    out += u'\n';
                    break;
                case 't':
                    out += u'\t';
                    break;
                case 'r':
                    out += u'\r';
                    break;
                case 'U':
                case 'u': {
                    bool ok = false;
                    // Exactly four hex digits must follow, so "\U00E9" gives é. A shorter
                    // remainder such as "00E" at the end of the text parses as a number but fails
                    // the length check.
                    const uint code = text_.mid(at_, 4).toUInt(&ok, 16);
                    if (!ok || text_.mid(at_, 4).size() != 4)
                        return fault("a bad \\U escape");
                    out += QChar(static_cast<char16_t>(code));
                    at_ += 4;
                    break;
                }
                default:
                    out += e;  // \" \\ and anything else stand for themselves
            }
        }
        return fault("an unclosed string");
    }

    QString text_;
    qsizetype at_ = 0;
};

}  // namespace

Result<QHash<QString, QString>> read(const QByteArray& bytes, const QStringList& keys) {
    if (bytes.size() > InfoPlist::maxSize)
        return Error{QStringLiteral("The strings file is larger than %1 bytes.").arg(InfoPlist::maxSize)};
    // Only the first 64 bytes, with surrounding whitespace trimmed, decide between property list
    // and text.
    const QByteArray head = bytes.left(64).trimmed();
    if (head.startsWith("bplist") || head.startsWith("<?xml") || head.startsWith("<plist"))
        return InfoPlist::readStrings(bytes, keys);

    // UTF-16 when a byte order mark says so, UTF-8 otherwise.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return Error{QStringLiteral("The strings file is not valid text.")};
    // A leading byte order mark left in the decoded text is dropped so that it is not read as an
    // unexpected character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return TextReader(std::move(text)).read(keys);
}

}  // namespace tb::LocalizedStrings
