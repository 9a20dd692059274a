#pragma once

#include "base/Result.h"
#include "model/RudidiveItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tb::ctl {

// Shared pieces of the layout commands.

// The bytes of a file named on the command line (a regular file of at most 64 MB, or a pipe),
// or a one-line reason.
[[nodiscard]] Result<QByteArray> readFileBytes(const QString& path);
// Reads and decodes a layout file; the error names the file.
[[nodiscard]] Result<RudidiveItem::List> readLayout(const QString& path);
// The layout dump on standard output (nothing for an empty layout).
void printDump(const RudidiveItem::List& rootItems);
// Writes raw text to standard output.
void printText(const QByteArray& text);

// Simple option parsing: flags, options with one value and options with a list of values (up
// to the next option). The first error is kept in `error`.
struct ParsedArguments {
    QStringList positional;
    QStringList flags;
    QHash<QString, QString> values;
    QHash<QString, QStringList> lists;
    std::optional<QString> error;
};
[[nodiscard]] ParsedArguments parseArguments(const QStringList& arguments, const QStringList& flags,
                                             const QStringList& valueOptions, const QStringList& listOptions);

}  // namespace tb::ctl
