#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>

namespace tb {

// The defaults file: a JSON object from key to value. Booleans, numbers, strings, arrays and
// objects are written as themselves; dates and bytes, which JSON lacks, as tagged objects:
//   {"$date": "2026-12-13T08:23:20.123Z"}   (UTC, milliseconds)
//   {"$data": "<Base64>"}
// Whole numbers read back as qint64, other numbers as double.
namespace defaults_file {

[[nodiscard]] QByteArray encode(const QVariantMap& values);
// Fails with a one-line message when the text is not a JSON object.
[[nodiscard]] Result<QVariantMap> decode(const QByteArray& bytes);

// A decoded file together with its JSON object. The file is shared with other components, so
// a writer changes only its own keys in `json` (with toJson) and writes the object back: every
// other key keeps its JSON value exactly as it was read (nulls, dates in other forms, Base64
// without padding).
struct Document {
    QJsonObject json;
    QVariantMap values;
};
[[nodiscard]] Result<Document> decodeDocument(const QByteArray& bytes);
[[nodiscard]] QJsonValue toJson(const QVariant& value);
[[nodiscard]] QByteArray encodeJson(const QJsonObject& json);

}  // namespace defaults_file
}  // namespace tb
