#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tb::config_files {

// Desktop configuration files are small; anything larger is not one and is not read.
inline constexpr qint64 kSizeLimit = 1024 * 1024;

// The file's bytes when it is a regular file within the limit (never blocks on a FIFO).
[[nodiscard]] std::optional<QByteArray> read(const QString& path);

// The value of the first `key` in a group whose "[…]" header `groupMatches` accepts, in an INI
// file as GTK and KDE write them: spaces around "=" and quotes around the value are dropped;
// "key[locale]" entries do not count.
[[nodiscard]] std::optional<QString> iniValue(const QByteArray& bytes,
                                              const std::function<bool(const QString& group)>& groupMatches,
                                              const QString& key);

}  // namespace tb::config_files
