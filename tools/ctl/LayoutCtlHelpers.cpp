/*
 * Reads, decodes and prints layouts for the ctl commands, and parses their options. readFileBytes
 * goes through safe_file with the document size limit, accepting regular files and pipes.
 * readLayout decodes those bytes with LayoutFileCodec, and printDump turns a tree into LayoutDump
 * text that printText writes raw.
 */
#include "LayoutCtlHelpers.h"

#include "model/LayoutDump.h"
#include "model/LayoutFileCodec.h"
#include "platform/SafeFile.h"

#include <cstdio>

namespace tb::ctl {

Result<QByteArray> readFileBytes(const QString& path) {
    safe_file::ReadOutcome read =
        safe_file::read(path, safe_file::kDocumentSizeLimit, safe_file::Accept::regularFilesAndPipes);
    if (!read)
        return Error{read.error};
    return std::move(read.bytes);
}

Result<RudidiveItem::List> readLayout(const QString& path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.error();
    auto decoded = LayoutFileCodec::decode(bytes.value());
    // Only decode errors get the path prefix; a read error is passed on unchanged.
    if (!decoded)
        return Error{QStringLiteral("%1: %2").arg(path, decoded.error().message)};
    return decoded;
}

void printText(const QByteArray& text) {
    // Writes raw bytes to stdout, with no newline added and no conversion.
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
}

void printDump(const RudidiveItem::List& rootItems) {
    printText(LayoutDump::dump(rootItems).toUtf8());
}

ParsedArguments parseArguments(const QStringList& arguments, const QStringList& flags, const QStringList& valueOptions,
                               const QStringList& listOptions) {
    ParsedArguments parsed;
    // The loop stops at the first error. Any word not starting with "--" is positional, "-x"
    // included. A value may not start with "--", so "--layout --json" fails with "--layout needs a
    // value". A repeated value option keeps its last value, and a repeated list option adds to the
    // same list.
    for (qsizetype i = 0; i < arguments.size() && !parsed.error; ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1String("--"))) {
            parsed.positional.append(argument);
        } else if (flags.contains(argument)) {
            parsed.flags.append(argument);
        } else if (valueOptions.contains(argument)) {
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--")))
                parsed.error = QStringLiteral("%1 needs a value").arg(argument);
            else
                parsed.values.insert(argument, arguments[++i]);
        } else if (listOptions.contains(argument)) {
            QStringList& list = parsed.lists[argument];
            while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
                list.append(arguments[++i]);
            if (list.isEmpty())
                parsed.error = QStringLiteral("%1 needs at least one folder").arg(argument);
        } else {
            parsed.error = QStringLiteral("unknown option %1").arg(argument);
        }
    }
    return parsed;
}

}  // namespace tb::ctl
