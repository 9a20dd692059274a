#include "platform/Bookmark.h"

#include <QDir>

namespace tb::Bookmark {

namespace {
// A marker that no foreign bookmark starts with, followed by the UTF-8 path.
constexpr char kMagic[] = "tilebloom-bookmark-1:";
}  // namespace

QByteArray make(const QString& path) {
    if (!QDir::isAbsolutePath(path))
        return {};
    return QByteArray(kMagic) + QDir::cleanPath(path).toUtf8();
}

std::optional<QString> resolve(const QByteArray& bookmark) {
    if (!bookmark.startsWith(kMagic))
        return std::nullopt;
    const QByteArray path = bookmark.mid(sizeof kMagic - 1);
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    const QString text = QString::fromUtf8(path);
    if (!QDir::isAbsolutePath(text) || text.toUtf8() != path)
        return std::nullopt;
    return text;
}

}  // namespace tb::Bookmark
