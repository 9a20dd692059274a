#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tb {

// Our own file bookmark: an opaque byte string that resolves back to an absolute path. The
// layout only stores and compares these bytes; the view layer resolves them to find a bundle or
// desktop entry. Bookmarks imported from another system do not resolve and yield nothing.
namespace Bookmark {

// Empty when `path` is not absolute.
[[nodiscard]] QByteArray make(const QString& path);
[[nodiscard]] std::optional<QString> resolve(const QByteArray& bookmark);

}  // namespace Bookmark
}  // namespace tb
