/*
 * Encodes a layout tree as indented JSON and decodes such text back. Writer appends straight into
 * one QByteArray, with keys in a fixed order, Base64 bookmarks, shortest round-trip numbers, and
 * strings escaped so that control characters and lone surrogates survive. decode tries
 * detail::decodeQuickly first. When that gives nothing, decodeThoroughly parses with QJsonDocument
 * and walks the array with Reader, which checks each item's id, optional title and exactly one
 * content kind. Path names the failing place, but turns into text only when an error is reported.
 * Depth is 1 for the root list and grows by one for each page or folder.
 */
#include "model/LayoutFileCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <charconv>
#include <cmath>

namespace tb::LayoutFileCodec {

namespace {

// 0001-01-01 00:00:00 UTC in seconds from the 2001 reference date.
constexpr double kDistantPast = -63114076800.0;

// --- writing ---------------------------------------------------------------------------------

class Writer {
public:
    // Moves the buffer out and leaves the writer empty, so it is called once, after items.
    QByteArray take() { return std::move(out_); }

    // An empty list is written as "[]". Otherwise each item goes on its own line at indent + 1
    // (two spaces per level), and the closing bracket goes at indent. For example, one item at
    // indent 0 gives "[\n  {…}\n]".
    void items(const RudidiveItem::List& list, int indent) {
        if (list.empty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        for (std::size_t i = 0; i < list.size(); ++i) {
            pad(indent + 1);
            item(list[i], indent + 1);
            // Only the last item has no comma, since JSON allows no trailing comma.
            out_ += i + 1 < list.size() ? ",\n" : "\n";
        }
        pad(indent);
        out_ += ']';
    }

private:
    void pad(int indent) { out_.append(indent * 2, ' '); }

    void key(const char* name, int indent) {
        pad(indent);
        out_ += '"';
        out_ += name;
        out_ += "\" : ";
    }

    // Writes "content", then "id", then "title" only when the item has one. Reader treats a
    // missing title as none, so an untitled item reads back untitled.
    void item(const RudidiveItem& item, int indent) {
        out_ += "{\n";
        key("content", indent + 1);
        content(item.content(), indent + 1);
        out_ += ",\n";
        key("id", indent + 1);
        string(item.id());
        if (item.title()) {
            out_ += ",\n";
            key("title", indent + 1);
            string(*item.title());
        }
        out_ += '\n';
        pad(indent);
        out_ += '}';
    }

    void content(const RudidiveItem::Content& content, int indent) {
        out_ += "{\n";
        switch (content.kind()) {
            case RudidiveItem::Kind::page:
            // Pages and folders share one shape. A page's children go under "items" and a folder's
            // under "pages", and Reader::content maps them back the same way.
            case RudidiveItem::Kind::folder: {
                const bool page = content.isPage();
                key(page ? "page" : "folder", indent + 1);
                out_ += "{\n";
                key(page ? "items" : "pages", indent + 2);
                items(content.children(), indent + 2);
                out_ += '\n';
                pad(indent + 1);
                out_ += '}';
                break;
            }
            case RudidiveItem::Kind::app:
                key("app", indent + 1);
                out_ += "{\n";
                // The app payload sits under "_0", the same key Reader::content reads it from.
                key("_0", indent + 2);
                appInfo(content.appInfo(), indent + 2);
                out_ += '\n';
                pad(indent + 1);
                out_ += '}';
                break;
            case RudidiveItem::Kind::placeholder:
                key("placeholder", indent + 1);
                out_ += "{}";
                break;
            case RudidiveItem::Kind::unknown:
                key("unknown", indent + 1);
                out_ += "{}";
                break;
        }
        out_ += '\n';
        pad(indent);
        out_ += '}';
    }

    void appInfo(const RudidiveItem::AppInfo& info, int indent) {
        out_ += "{\n";
        key("bookmark", indent + 1);
        out_ += '"';
        // The default toBase64 pads to a multiple of four characters, which Reader::appInfo
        // requires.
        out_ += info.bookmark.toBase64();
        out_ += "\",\n";
        key("bundleID", indent + 1);
        string(info.bundleID);
        out_ += ",\n";
        key("modificationDate", indent + 1);
        number(info.modificationDate);
        out_ += '\n';
        pad(indent);
        out_ += '}';
    }

    void number(double value) {
        // JSON has no NaN or infinity; such a date can only come from a bug elsewhere, and the
        // distant past keeps the file readable.
        if (!std::isfinite(value))
            value = kDistantPast;
        char buffer[32];
        // Without a format, to_chars writes the shortest text that reads back as the same double.
        // That is at most about two dozen characters, so 32 is enough.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
    }

    // Characters that need no escape collect in a run, and each run is converted to UTF-8 in one
    // call when an escape is reached or the string ends. For example, a"b flushes "a" at i = 1,
    // writes \", restarts the run at 2, and flushes "b" at the end.
    void string(const QString& text) {
        out_ += '"';
        const qsizetype size = text.size();
        qsizetype run = 0;  // start of the pending run of characters written as UTF-8
        auto flush = [&](qsizetype end) {
            if (end > run)
                out_ += QStringView(text).sliced(run, end - run).toUtf8();
        };
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = text[i];
            const char16_t u = c.unicode();
            // Only a high surrogate followed by a low one is kept as a pair. A lone half of either
            // kind falls through and is escaped below.
            if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
                ++i;  // a valid pair stays in the run
                continue;
            }
            const char* escape = nullptr;
            switch (u) {
                case '"':
                    escape = "\\\"";
                    break;
                case '\\':
                    escape = "\\\\";
                    break;
                case '\n':
                    escape = "\\n";
                    break;
                case '\r':
                    escape = "\\r";
                    break;
                case '\t':
                    escape = "\\t";
                    break;
                case '\b':
                    escape = "\\b";
                    break;
                case '\f':
                    escape = "\\f";
                    break;
                default:
                    break;
            }
            // Control characters and lone surrogates (which UTF-8 cannot carry) are escaped, so
            // every string reads back exactly as it was.
            if (!escape && u >= 0x20 && !c.isSurrogate())
                continue;
            flush(i);
            // The escaped character is left out of the next run.
            run = i + 1;
            if (escape) {
                out_ += escape;
            } else {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(u));
                out_ += code;
            }
        }
        flush(size);
        out_ += '"';
    }

    QByteArray out_;
};

// --- reading ---------------------------------------------------------------------------------

const char* const kKinds[] = {"page", "folder", "app", "placeholder", "unknown"};

// The start of a path through the tree: a message about the deepest levels stays one short line.
QString firstLevels(const QString& path) {
    // Counts closing brackets. After the third one, if more text follows, the path is cut there
    // and an ellipsis is added. For example,
    // "root[0].content.page.items[3].content.page.items[1].content" becomes
    // "root[0].content.page.items[3].content.page.items[1]…".
    constexpr int kLevels = 3;
    int levels = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == QLatin1Char(']') && ++levels == kLevels && i + 1 < path.size())
            return path.left(i + 1) + QStringLiteral("…");
    }
    return path;
}

// Where a value sits in the document, as a chain of steps on the reader's stack. It becomes
// text ("root[0].content.page.items[3]") only for an error message: building it for every value
// would cost more than decoding the layout itself.
struct Path {
    // Each Path points at its parent on the reader's stack, so a Path must not outlive the call
    // that made its parent.
    const Path* parent = nullptr;
    const char* member = nullptr;  // ".member", or the root's own name when there is no parent
    qsizetype index = -1;          // "[index]" when there is no member

    [[nodiscard]] Path operator[](qsizetype i) const { return Path{this, nullptr, i}; }
    [[nodiscard]] Path operator/(const char* name) const { return Path{this, name, -1}; }

    // Builds the parent's text first, then appends ".member" or "[index]". The root prints its own
    // name without a dot, so root[0] / "content" gives "root[0].content".
    [[nodiscard]] QString text() const {
        QString out = parent ? parent->text() : QString();
        if (member) {
            if (parent)
                out += QLatin1Char('.');
            out += QLatin1String(member);
        } else {
            out += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        }
        return out;
    }
};

class Reader {
public:
    Result<RudidiveItem::List> items(const QJsonArray& array, const Path& path, int depth) {
        // Only a non-empty list is refused past the limit, so an empty page or folder at that
        // depth still decodes. The root list is depth 1, and a page's or folder's children are
        // read one deeper.
        if (depth > RudidiveItem::maxNestingDepth && !array.isEmpty())
            return Error{QStringLiteral("The layout is nested more than %1 levels deep at %2.")
                             .arg(RudidiveItem::maxNestingDepth)
                             .arg(firstLevels(path.text()))};
        RudidiveItem::List list;
        list.reserve(static_cast<std::size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            const Path itemPath = path[i];
            const QJsonValue value = array[i];
            if (!value.isObject())
                return Error{QStringLiteral("Expected an item object at %1.").arg(itemPath.text())};
            // The first failing item stops decoding, and its error is returned unchanged.
            auto decoded = item(value.toObject(), itemPath, depth);
            if (!decoded)
                return decoded.error();
            list.push_back(std::move(decoded).value());
        }
        return list;
    }

private:
    Result<RudidiveItem> item(const QJsonObject& object, const Path& path, int depth) {
        const QJsonValue id = object.value(QLatin1String("id"));
        if (!id.isString())
            return mismatch("string", path / "id", id);
        std::optional<QString> title;
        const QJsonValue titleValue = object.value(QLatin1String("title"));
        // A missing or null title means no title; any other non-string is an error.
        if (titleValue.isString())
            title = titleValue.toString();
        else if (!titleValue.isUndefined() && !titleValue.isNull())
            return mismatch("string", path / "title", titleValue);
        const QJsonValue contentValue = object.value(QLatin1String("content"));
        if (!contentValue.isObject())
            return mismatch("object", path / "content", contentValue);
        auto decoded = content(contentValue.toObject(), path / "content", depth);
        if (!decoded)
            return decoded.error();
        QString identifier = id.toString();
        // An application's id is usually its bundle identifier: one shared text instead of two
        // is less memory to fill while the launcher starts.
        if (decoded.value().isApp() && decoded.value().appInfo().bundleID == identifier)
            identifier = decoded.value().appInfo().bundleID;
        return RudidiveItem(std::move(identifier), std::move(title), std::move(decoded).value());
    }

    Result<RudidiveItem::Content> content(const QJsonObject& object, const Path& path, int depth) {
        int found = -1;
        int count = 0;
        // Counts which of the five kind names are present; none, or more than one, is an error.
        // The switch below casts the found index to RudidiveItem::Kind, so kKinds must follow that
        // enum's order.
        for (int k = 0; k < 5; ++k) {
            if (object.contains(QLatin1String(kKinds[k]))) {
                found = k;
                ++count;
            }
        }
        if (count != 1)
            return Error{QString::fromLatin1(kInvalidKeyCount)};
        const Path kindPath = path / kKinds[found];
        const QJsonValue value = object.value(QLatin1String(kKinds[found]));
        if (!value.isObject())
            return mismatch("object", kindPath, value);
        const QJsonObject payload = value.toObject();
        switch (static_cast<RudidiveItem::Kind>(found)) {
            case RudidiveItem::Kind::page:
            case RudidiveItem::Kind::folder: {
                // Index 0 in kKinds is "page".
                const bool page = found == 0;
                const char* member = page ? "items" : "pages";
                const QJsonValue array = payload.value(QLatin1String(member));
                if (!array.isArray())
                    return mismatch("array", kindPath / member, array);
                auto children = items(array.toArray(), kindPath / member, depth + 1);
                if (!children)
                    return children.error();
                return page ? RudidiveItem::Content::page(std::move(children).value())
                            : RudidiveItem::Content::folder(std::move(children).value());
            }
            case RudidiveItem::Kind::app: {
                const QJsonValue info = payload.value(QLatin1String("_0"));
                if (!info.isObject())
                    return mismatch("object", kindPath / "_0", info);
                auto decoded = appInfo(info.toObject(), kindPath / "_0");
                if (!decoded)
                    return decoded.error();
                return RudidiveItem::Content::app(std::move(decoded).value());
            }
            case RudidiveItem::Kind::placeholder:
                // For placeholder and unknown, only the payload being an object is checked; its
                // members are ignored.
                return RudidiveItem::Content::placeholder();
            case RudidiveItem::Kind::unknown:
                break;
        }
        return RudidiveItem::Content::unknown();
    }

    Result<RudidiveItem::AppInfo> appInfo(const QJsonObject& object, const Path& path) {
        const QJsonValue bundleID = object.value(QLatin1String("bundleID"));
        if (!bundleID.isString())
            return mismatch("string", path / "bundleID", bundleID);
        const QJsonValue date = object.value(QLatin1String("modificationDate"));
        if (!date.isDouble())
            return mismatch("number", path / "modificationDate", date);
        // Non-finite dates are refused, matching the writer, which never writes one.
        if (!std::isfinite(date.toDouble()))
            return Error{QStringLiteral("The number at %1.modificationDate is out of range.").arg(path.text())};
        const QJsonValue bookmark = object.value(QLatin1String("bookmark"));
        if (!bookmark.isString())
            return mismatch("string", path / "bookmark", bookmark);
        const QString bookmarkText = bookmark.toString();
        const QByteArray text = bookmarkText.toLatin1();
        auto bytes = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        // Decoding aborts on characters outside the Base64 alphabet, and the length must be a
        // multiple of four, so unpadded text is refused.
        if (!bytes || text.size() % 4 != 0 || bookmarkText.size() != text.size())
            return Error{QStringLiteral("Invalid Base64 in %1.bookmark.").arg(path.text())};
        return RudidiveItem::AppInfo{bundleID.toString(), date.toDouble(), *bytes};
    }

    static Error mismatch(const char* expected, const Path& path, const QJsonValue& found) {
        // An absent key is reported as missing. A key that is present, even with null, is reported
        // as the wrong type.
        if (found.isUndefined())
            return Error{QStringLiteral("Missing %1 at %2.").arg(QLatin1String(expected), path.text())};
        return Error{QStringLiteral("Expected %1 at %2.").arg(QLatin1String(expected), path.text())};
    }
};

}  // namespace

QByteArray encode(const RudidiveItem::List& rootItems) {
    Writer writer;
    writer.items(rootItems, 0);
    QByteArray out = writer.take();
    // The document ends with a newline after the closing bracket.
    out += '\n';
    return out;
}

Result<RudidiveItem::List> decode(const QByteArray& bytes) {
    // Whatever decodeQuickly returns is used as it is; only when it returns nothing does the full
    // parse run.
    if (auto quick = detail::decodeQuickly(bytes))
        return std::move(*quick);
    return detail::decodeThoroughly(bytes);
}

Result<RudidiveItem::List> detail::decodeThoroughly(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The message carries Qt's parse error text and the byte offset where parsing stopped.
    if (parseError.error != QJsonParseError::NoError)
        return Error{QStringLiteral("The layout file is not valid JSON: %1 at offset %2.")
                         .arg(parseError.errorString())
                         .arg(parseError.offset)};
    if (!document.isArray())
        return Error{QStringLiteral("The layout file does not hold a list of pages.")};
    // The root step prints as "root", and the top-level list is read at depth 1.
    const Path root{nullptr, "root", -1};
    return Reader().items(document.array(), root, 1);
}

}  // namespace tb::LayoutFileCodec
