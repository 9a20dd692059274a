/*
 * Converts settings between QVariant values and a JSON object. Dates and byte arrays, which JSON
 * lacks, become one-key objects tagged "$date" (UTC ISO text with milliseconds) or "$data"
 * (Base64). Decoding turns such one-key objects back into those types and everything else into
 * variants recursively, refusing nesting past a fixed depth. decodeDocument() keeps both the
 * parsed JSON object and the converted map; decode() returns only the map.
 */
#include "platform/DefaultsFileCodec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace tb::defaults_file {

namespace {

// Because of these tags, an ordinary map whose single key is "$date" or "$data" decodes as a date
// or as bytes, not as a map.
const QString kDateTag = QStringLiteral("$date");
const QString kDataTag = QStringLiteral("$data");
// Deeper documents are refused rather than walked: no setting nests like this.
constexpr int kMaximumDepth = 64;

// A key as it can be shown on one line: control characters are written as \uXXXX.
QString printableKey(const QString& key) {
    QString shown;
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QJsonValue jsonOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Every integer kind goes out through qint64.
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN and the infinities have no JSON form, so they become an undefined value;
        // QJsonObject::insert removes a key given an undefined value.
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue();
    }
    case QMetaType::QDateTime:
        return QJsonObject{{kDateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QByteArray:
        return QJsonObject{{kDataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList()) {
            array.append(jsonOf(element));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            object.insert(it.key(), jsonOf(it.value()));
        }
        return object;
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // A null element stays null instead of falling through to toString().
        return QJsonValue(QJsonValue::Null);  // a null inside a list or map stays null
    default:
        // Strings and any other type go through toString(); a type with no string form gives an
        // empty string.
        return value.toString();
    }
}

Result<QVariant> fromJson(const QJsonValue& json, int depth) {
    // Top-level values are at depth 1, so a value nested 65 levels down is refused.
    if (depth > kMaximumDepth) {
        return Error{QStringLiteral("values nested more than %1 deep").arg(kMaximumDepth)};
    }
    switch (json.type()) {
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::Double: {
        const double number = json.toDouble();
        const qint64 whole = json.toInteger(std::numeric_limits<qint64>::min());
        // The whole-number value is kept when the number converts exactly. For example, 3.0 gives
        // integer 3, while 2.5 fails the conversion, returns the sentinel, and stays a double. The
        // sentinel value itself passes through the second test.
        if (whole != std::numeric_limits<qint64>::min() || number == static_cast<double>(whole)) {
            return QVariant(whole);
        }
        return QVariant(number);
    }
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : json.toArray()) {
            auto converted = fromJson(element, depth + 1);
            if (!converted) {
                return converted.error();
            }
            list.append(converted.value());
        }
        return QVariant(list);
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // The object must have exactly this one key; any extra key makes it an ordinary map.
        if (object.size() == 1 && object.contains(kDateTag)) {
            const QDateTime date = QDateTime::fromString(object.value(kDateTag).toString(), Qt::ISODateWithMs);
            if (!date.isValid()) {
                return Error{QStringLiteral("a date that is not in the form 2026-12-13T08:23:20.123Z")};
            }
            return QVariant(date.toUTC());
        }
        if (object.size() == 1 && object.contains(kDataTag)) {
            // Aborting on decoding errors turns stray characters into an error instead of skipping
            // them; non-Latin-1 characters become '?' in toLatin1(), which is not valid Base64.
            const auto decoded = QByteArray::fromBase64Encoding(object.value(kDataTag).toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                return Error{QStringLiteral("bytes that are not valid Base64")};
            }
            return QVariant(*decoded);
        }
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto converted = fromJson(it.value(), depth + 1);
            if (!converted) {
                return converted.error();
            }
            map.insert(it.key(), converted.value());
        }
        return QVariant(map);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Null becomes an invalid QVariant. decodeDocument() drops such values at the top level,
        // but inside lists and maps they are kept.
        return QVariant();
    }
    return QVariant();
}

}  // namespace

QJsonValue toJson(const QVariant& value) {
    return jsonOf(value);
}

QByteArray encodeJson(const QJsonObject& json) {
    // Indented output keeps the file readable and editable by hand.
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

QByteArray encode(const QVariantMap& values) {
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it) {
        object.insert(it.key(), jsonOf(it.value()));
    }
    return encodeJson(object);
}

Result<Document> decodeDocument(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Error{QStringLiteral("not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset)};
    }
    if (!document.isObject()) {
        return Error{QStringLiteral("not a JSON object")};
    }
    Document decoded{document.object(), {}};
    for (auto it = decoded.json.begin(); it != decoded.json.end(); ++it) {
        // Each top-level value starts at depth 1, matching the depth limit.
        auto converted = fromJson(it.value(), 1);
        if (!converted) {
            // The error names the offending key, with control characters escaped, so it fits on
            // one line.
            return Error{QStringLiteral("key \"%1\" holds %2").arg(printableKey(it.key()), converted.error().message)};
        }
        // Top-level nulls are left out of values but remain in json.
        if (converted.value().isValid()) {
            decoded.values.insert(it.key(), converted.value());
        }
    }
    return decoded;
}

Result<QVariantMap> decode(const QByteArray& bytes) {
    auto decoded = decodeDocument(bytes);
    if (!decoded) {
        return decoded.error();
    }
    return std::move(decoded).value().values;
}

}  // namespace tb::defaults_file
