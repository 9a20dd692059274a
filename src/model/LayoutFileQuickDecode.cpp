// The layout file's common case, read in one pass straight into the tree. Qt's JSON reader builds
// a complete value tree first, and for a layout of a few thousand applications that costs more
// than everything else the launcher does before its first frame. This reader only answers for
// files it reads exactly as that reader would: anything it is unsure about (a fault, a byte-order
// mark, text Qt would turn into something else) is left to the full decode, which gives the
// verdict and the error message.
#include "model/LayoutFileCodec.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace tb::LayoutFileCodec::detail {

namespace {

namespace json = simdjson::ondemand;

std::optional<QString> textOf(json::value value) {
    std::string_view utf8;
    if (value.get_string().get(utf8))
        return std::nullopt;
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Calls `take(name, value)` for each member of an object, in order. False when the value is no
// object, a member cannot be read, or `take` says false.
template <typename Take>
bool eachMember(json::value value, Take&& take) {
    json::object object;
    if (value.get_object().get(object))
        return false;
    for (auto field : object) {
        json::field member;
        std::string_view name;
        if (std::move(field).get(member) || member.unescaped_key().get(name) || !take(name, member.value()))
            return false;
    }
    return true;
}

class QuickReader {
public:
    // False when the value is not JSON that Qt's reader takes; a value that is skipped is still
    // read to its end, so a fault inside it sends the file to the full decode too.
    static bool skip(json::value value) {
        json::json_type type{};
        if (value.type().get(type))
            return false;
        switch (type) {
            case json::json_type::array: {
                json::array array;
                if (value.get_array().get(array))
                    return false;
                for (auto element : array) {
                    json::value inner;
                    if (element.get(inner) || !skip(inner))
                        return false;
                }
                return true;
            }
            case json::json_type::object:
                return eachMember(value, [](std::string_view, json::value& member) { return skip(member); });
            case json::json_type::number: {
                double number = 0;
                return !value.get_double().get(number);
            }
            case json::json_type::string:
                return textOf(value).has_value();
            case json::json_type::boolean: {
                bool flag = false;
                return !value.get_bool().get(flag);
            }
            case json::json_type::null: {
                bool isNull = false;
                return !value.is_null().get(isNull) && isNull;
            }
        }
        return false;
    }

    static std::optional<RudidiveItem::List> items(json::value value, int depth) {
        json::array array;
        if (value.get_array().get(array))
            return std::nullopt;
        return items(array, depth);
    }

    static std::optional<RudidiveItem::List> items(json::array& array, int depth) {
        RudidiveItem::List list;
        for (auto element : array) {
            // Only a list with items is too deep.
            if (depth > RudidiveItem::maxNestingDepth)
                return std::nullopt;
            json::value value;
            if (element.get(value))
                return std::nullopt;
            auto decoded = item(value, depth);
            if (!decoded)
                return std::nullopt;
            list.push_back(std::move(*decoded));
        }
        return list;
    }

private:
    // For a member that may appear more than once, the last one counts, as in Qt's reader.
    static std::optional<RudidiveItem> item(json::value value, int depth) {
        std::optional<QString> id;
        std::optional<QString> title;
        std::optional<RudidiveItem::Content> content;
        const bool read = eachMember(value, [&](std::string_view name, json::value& member) {
            if (name == "id") {
                id = textOf(member);
                return id.has_value();
            }
            if (name == "title") {
                json::json_type type{};
                if (member.type().get(type))
                    return false;
                if (type == json::json_type::null) {
                    bool isNull = false;
                    title.reset();
                    return !member.is_null().get(isNull) && isNull;
                }
                title = textOf(member);
                return title.has_value();
            }
            if (name == "content") {
                content = contentOf(member, depth);
                return content.has_value();
            }
            return skip(member);
        });
        if (!read || !id || !content)
            return std::nullopt;
        // An application's id is usually its bundle identifier: one shared text instead of two
        // is less memory to fill while the launcher starts.
        if (content->isApp() && content->appInfo().bundleID == *id)
            id = content->appInfo().bundleID;
        return RudidiveItem(std::move(*id), std::move(title), std::move(*content));
    }

    static std::optional<RudidiveItem::Content> contentOf(json::value value, int depth) {
        static constexpr std::string_view kinds[] = {"page", "folder", "app", "placeholder", "unknown"};
        int found = -1;
        std::optional<RudidiveItem::Content> content;
        const bool read = eachMember(value, [&](std::string_view name, json::value& member) {
            const auto kind = std::find(std::begin(kinds), std::end(kinds), name);
            if (kind == std::end(kinds))
                return skip(member);
            // A content object names exactly one kind.
            const int index = static_cast<int>(kind - std::begin(kinds));
            if (found >= 0 && found != index)
                return false;
            found = index;
            content = payload(static_cast<RudidiveItem::Kind>(index), member, depth);
            return content.has_value();
        });
        return read ? content : std::nullopt;
    }

    static std::optional<RudidiveItem::Content> payload(RudidiveItem::Kind kind, json::value value, int depth) {
        const std::string_view wanted = kind == RudidiveItem::Kind::page     ? "items"
                                        : kind == RudidiveItem::Kind::folder ? "pages"
                                        : kind == RudidiveItem::Kind::app    ? "_0"
                                                                             : "";
        std::optional<RudidiveItem::List> children;
        std::optional<RudidiveItem::AppInfo> app;
        const bool read = eachMember(value, [&](std::string_view name, json::value& member) {
            if (wanted.empty() || name != wanted)
                return skip(member);
            if (kind == RudidiveItem::Kind::app) {
                app = appInfo(member);
                return app.has_value();
            }
            children = items(member, depth + 1);
            return children.has_value();
        });
        if (!read)
            return std::nullopt;
        switch (kind) {
            case RudidiveItem::Kind::page:
                return children ? std::optional(RudidiveItem::Content::page(std::move(*children))) : std::nullopt;
            case RudidiveItem::Kind::folder:
                return children ? std::optional(RudidiveItem::Content::folder(std::move(*children))) : std::nullopt;
            case RudidiveItem::Kind::app:
                return app ? std::optional(RudidiveItem::Content::app(std::move(*app))) : std::nullopt;
            case RudidiveItem::Kind::placeholder:
                return RudidiveItem::Content::placeholder();
            case RudidiveItem::Kind::unknown:
                break;
        }
        return RudidiveItem::Content::unknown();
    }

    static std::optional<RudidiveItem::AppInfo> appInfo(json::value value) {
        std::optional<QString> bundleID;
        std::optional<double> date;
        std::optional<QByteArray> bookmark;
        const bool read = eachMember(value, [&](std::string_view name, json::value& member) {
            if (name == "bundleID") {
                bundleID = textOf(member);
                return bundleID.has_value();
            }
            if (name == "modificationDate") {
                double number = 0;
                // Qt reads "-0" as the integer 0: leave a negative zero to it.
                if (member.get_double().get(number) || !std::isfinite(number) || (number == 0 && std::signbit(number)))
                    return false;
                date = number;
                return true;
            }
            if (name == "bookmark") {
                std::string_view text;
                if (member.get_string().get(text))
                    return false;
                const QByteArray encoded = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
                auto bytes = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
                // Base64 text is ASCII in groups of four.
                if (!bytes || encoded.size() % 4 != 0)
                    return false;
                bookmark = std::move(*bytes);
                return true;
            }
            return skip(member);
        });
        if (!read || !bundleID || !date || !bookmark)
            return std::nullopt;
        return RudidiveItem::AppInfo{std::move(*bundleID), *date, std::move(*bookmark)};
    }
};

}  // namespace

std::optional<RudidiveItem::List> decodeQuickly(const QByteArray& bytes) {
    // Qt's reader skips a byte-order mark; leave such a file to it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    // The parser reads past the end in wide blocks: a buffer with room to spare is read in place
    // (the layout file is read into one), any other is copied.
    std::optional<simdjson::padded_string> copy;
    const char* data = bytes.constData();
    std::size_t capacity = static_cast<std::size_t>(bytes.capacity());
    if (capacity < static_cast<std::size_t>(bytes.size()) + simdjson::SIMDJSON_PADDING) {
        copy.emplace(data, static_cast<std::size_t>(bytes.size()));
        data = copy->data();
        capacity = copy->size() + simdjson::SIMDJSON_PADDING;
    }
    json::parser parser;
    json::document document;
    if (parser.iterate(data, static_cast<std::size_t>(bytes.size()), capacity).get(document))
        return std::nullopt;
    json::array root;
    if (document.get_array().get(root))
        return std::nullopt;
    auto decoded = QuickReader::items(root, 1);
    if (!decoded)
        return std::nullopt;
    // Nothing but white space may follow the list.
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return decoded;
}

}  // namespace tb::LayoutFileCodec::detail
