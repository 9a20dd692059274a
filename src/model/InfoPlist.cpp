/*
 * Parses property list bytes with libplist after refusing empty or oversized input, and checks
 * that the root is a dictionary. It then looks up each requested key by name, collecting only
 * those whose values are strings.
 */
#include "model/InfoPlist.h"

#include <plist/plist.h>

#include <memory>

namespace tb::InfoPlist {

Result<QHash<QString, QString>> readStrings(const QByteArray& bytes, const QStringList& keys) {
    if (bytes.isEmpty())
        return Error{QStringLiteral("The property list is empty.")};
    if (bytes.size() > maxSize)
        return Error{QStringLiteral("The property list is larger than %1 bytes.").arg(maxSize)};
    plist_t root = nullptr;
    // libplist 2.2 reports failure only by leaving the result empty.
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return Error{QStringLiteral("The property list cannot be read.")};
    // From here on the parsed tree is freed with plist_free on every return, including the error
    // just below.
    const std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (plist_get_node_type(root) != PLIST_DICT)
        return Error{QStringLiteral("The property list does not hold a dictionary.")};

    QHash<QString, QString> strings;
    for (const QString& key : keys) {
        // The key goes to libplist as a C string, so a key holding a NUL is cut at it and looks up
        // a shorter key.
        const plist_t value = plist_dict_get_item(root, key.toUtf8().constData());
        if (!value || plist_get_node_type(value) != PLIST_STRING)
            continue;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(value, &length);
        // A value without text is skipped rather than stored as an empty string.
        if (text)
            strings.insert(key, QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    return strings;
}

}  // namespace tb::InfoPlist
