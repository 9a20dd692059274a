// tilebloomctl load, dump, validate, import-db, export and import: the layout file and the
// legacy launcher database from the command line.

#include "CtlCommand.h"
#include "LayoutCtlHelpers.h"

#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "model/LayoutFile.h"
#include "model/LayoutFileCodec.h"
#include "model/LegacyDatabaseImporter.h"
#include "model/LegacyDatabaseLocator.h"
#include "model/RudidiveItemManager.h"
#include "platform/DesktopEntrySource.h"

#include <QFile>
#include <QFileInfo>

namespace tb::ctl {
namespace {

const QString kLoadHelp = QStringLiteral(
    "usage: tilebloomctl load [--legacy-db FILE]\n"
    "\n"
    "Runs the layout store's start-up sequence exactly as Tilebloom does: the layout file, else\n"
    "the legacy launcher database, else the default database, else nothing; when the layout did\n"
    "not come from the file, the installed applications are merged in and the result is saved.\n"
    "Prints \"RudidiveItemManager initialized from: SOURCE\" and then the layout dump.\n"
    "\n"
    "  --legacy-db FILE  use FILE as the located legacy launcher database\n");

const QString kDumpHelp = QStringLiteral(
    "usage: tilebloomctl dump [--layout FILE]\n"
    "\n"
    "Prints the layout dump of FILE or of the user's layout file\n"
    "($XDG_DATA_HOME/Tilebloom/tilebloom_data.json). A missing or undecodable file is an error.\n");

const QString kValidateHelp = QStringLiteral(
    "usage: tilebloomctl validate FILE\n"
    "\n"
    "Decodes FILE as a layout file and prints \"ok: P pages, A apps, F folders\" (root items,\n"
    "and application and folder items anywhere in the tree), or the decoder's error.\n");

const QString kImportDbHelp = QStringLiteral(
    "usage: tilebloomctl import-db FILE [--json]\n"
    "\n"
    "Imports a database in the legacy launcher format, without scanning or merging, and prints\n"
    "the layout dump, or with --json the layout file text.\n");

const QString kExportHelp = QStringLiteral(
    "usage: tilebloomctl export FILE\n"
    "\n"
    "Copies the user's layout file to FILE byte for byte (written atomically).\n");

const QString kImportHelp = QStringLiteral(
    "usage: tilebloomctl import FILE\n"
    "\n"
    "Validates FILE as a layout file and makes it the user's layout. The previous layout file is\n"
    "kept beside it as tilebloom_data.json.backup-TIME.\n");

// Wires the store to the default layout path and the installed desktop entries, with notifications
// on the virtual scheduler's main queue. Lines the store prints reach standard output ahead of the
// dump.
int runLoad(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kLoadHelp);
    // --legacy-db is the only option and takes one value; any positional word is a usage error.
    const ParsedArguments parsed = parseArguments(arguments, {}, {QStringLiteral("--legacy-db")}, {});
    if (parsed.error)
        return fail(*parsed.error);
    if (!parsed.positional.isEmpty())
        return fail(QStringLiteral("usage: tilebloomctl load [--legacy-db FILE]"));

    VirtualScheduler scheduler;
    NotificationCenter notifications(scheduler.main());
    RudidiveItemManager::Environment environment{scheduler, notifications,
                                                 std::make_shared<LayoutFile>(LayoutFile::defaultPath()),
                                                 std::make_shared<DesktopEntrySource>()};
    if (parsed.values.contains(QStringLiteral("--legacy-db"))) {
        // Made absolute while the arguments are parsed, so the locator callback always reports
        // this one file.
        const QString database = QFileInfo(parsed.values.value(QStringLiteral("--legacy-db"))).absoluteFilePath();
        environment.legacyDatabaseURL = [database] { return Result<std::optional<QString>>(database); };
    }
    environment.print = [](const QString& line) { printLine(line); };
    auto store = RudidiveItemManager::create(std::move(environment));
    store->load();
    printDump(store->rootPages());
    return 0;
}

int runDump(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kDumpHelp);
    const ParsedArguments parsed = parseArguments(arguments, {}, {QStringLiteral("--layout")}, {});
    if (parsed.error)
        return fail(*parsed.error);
    if (!parsed.positional.isEmpty())
        return fail(QStringLiteral("usage: tilebloomctl dump [--layout FILE]"));
    // QHash::value falls back to the user's layout file when --layout is absent.
    const auto layout = readLayout(parsed.values.value(QStringLiteral("--layout"), LayoutFile::defaultPath()));
    if (!layout)
        return fail(layout.error().message);
    printDump(layout.value());
    return 0;
}

// Walks the tree depth first and adds one to apps or folders for each item at every level, root
// items included. Example: a single root folder holding two apps gives apps 2 and folders 1, while
// validate prints the root list's size, 1, as the page count.
void count(const RudidiveItem::List& items, int& apps, int& folders) {
    for (const RudidiveItem& item : items) {
        apps += item.content().isApp() ? 1 : 0;
        folders += item.content().isFolder() ? 1 : 0;
        count(item.children(), apps, folders);
    }
}

int runValidate(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kValidateHelp);
    // Requires exactly one word that is not an option. Help was handled above, so any other "--"
    // word is rejected here.
    if (arguments.size() != 1 || arguments[0].startsWith(QLatin1String("--")))
        return fail(QStringLiteral("usage: tilebloomctl validate FILE"));
    const auto bytes = readFileBytes(arguments[0]);
    if (!bytes)
        return fail(bytes.error().message);
    // Decoded directly rather than through readLayout, so a decode failure prints the decoder's
    // message without the path prefix that readLayout adds.
    const auto layout = LayoutFileCodec::decode(bytes.value());
    if (!layout)
        return fail(layout.error().message);
    int apps = 0;
    int folders = 0;
    count(layout.value(), apps, folders);
    printLine(QStringLiteral("ok: %1 pages, %2 apps, %3 folders").arg(layout.value().size()).arg(apps).arg(folders));
    return 0;
}

int runImportDb(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kImportDbHelp);
    // --json is a flag, and exactly one positional FILE is required.
    const ParsedArguments parsed = parseArguments(arguments, {QStringLiteral("--json")}, {}, {});
    if (parsed.error)
        return fail(*parsed.error);
    if (parsed.positional.size() != 1)
        return fail(QStringLiteral("usage: tilebloomctl import-db FILE [--json]"));
    // There is no scan and no merge: the imported tree is printed as it is, either as layout file
    // text or as the dump.
    const auto imported = LegacyDatabaseImporter::importAsResult(parsed.positional[0]);
    if (!imported)
        return fail(imported.error().message);
    if (parsed.flags.contains(QStringLiteral("--json")))
        printText(LayoutFileCodec::encode(imported.value()));
    else
        printDump(imported.value());
    return 0;
}

int runExport(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kExportHelp);
    if (arguments.size() != 1 || arguments[0].startsWith(QLatin1String("--")))
        return fail(QStringLiteral("usage: tilebloomctl export FILE"));
    // The bytes are copied without decoding, so even a layout that no longer decodes can be
    // exported. A missing layout file is reported as the read error.
    const auto bytes = readFileBytes(LayoutFile::defaultPath());
    if (!bytes)
        return fail(bytes.error().message);
    // The destination is made absolute before the write, and the write's error message is reported
    // as it is.
    if (const auto error = LayoutFile::writeAtomically(QFileInfo(arguments[0]).absoluteFilePath(), bytes.value()))
        return fail(error->message);
    return 0;
}

int runImport(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kImportHelp);
    if (arguments.size() != 1 || arguments[0].startsWith(QLatin1String("--")))
        return fail(QStringLiteral("usage: tilebloomctl import FILE"));
    const auto bytes = readFileBytes(arguments[0]);
    if (!bytes)
        return fail(bytes.error().message);
    // Decoding only checks the file; what is written below is the file's own bytes, not a
    // re-encoding.
    if (const auto decoded = LayoutFileCodec::decode(bytes.value()); !decoded)
        return fail(QStringLiteral("%1: %2").arg(arguments[0], decoded.error().message));

    // target names the user's layout file at the default path, and its location() is used for the
    // existence check and for the backup names.
    LayoutFile target(LayoutFile::defaultPath());
    // The old layout is never lost: it is copied aside first (rather than moved, so that there is
    // a layout file at every moment); one that cannot be read (left owned by another user, say)
    // is moved aside instead; if neither can be done, nothing is imported.
    std::optional<QString> movedAside;
    // With no existing layout file there is nothing to keep, and the import writes straight to the
    // path.
    if (QFileInfo::exists(target.location())) {
        // A readable old file has its bytes written to a backup name beside it, and the original
        // stays in place until the import overwrites it.
        if (const auto old = readFileBytes(target.location())) {
            const QString aside = LayoutFile::asideName(target.location(), QStringLiteral("backup"));
            if (const auto error = LayoutFile::writeAtomically(aside, old.value()))
                return fail(error->message);
        } else {
            // For an unreadable old file, keepAside returns the new path when it moves the file,
            // and that path is remembered so a failed write can put the file back. An empty result
            // stops the import before anything is written.
            movedAside = target.keepAside(QStringLiteral("backup"));
            if (!movedAside)
                return fail(
                    QStringLiteral("%1, nor can it be moved aside; nothing was imported").arg(old.error().message));
        }
    }
    if (const auto error = target.write(bytes.value())) {
        // Only a moved-aside file has left the layout path, so only it is renamed back. A copied
        // backup stays beside the layout file, and the write's error is reported either way.
        if (movedAside)
            QFile::rename(*movedAside, target.location());
        return fail(error->message);
    }
    return 0;
}

// Each registration is a namespace-scope object, constructed at start-up with the command's name,
// summary, help text and handler.
const CommandRegistration loadRegistration({QStringLiteral("load"),
                                            QStringLiteral("run the layout store's start-up sequence"), kLoadHelp,
                                            runLoad});
const CommandRegistration dumpRegistration({QStringLiteral("dump"), QStringLiteral("print the layout dump"), kDumpHelp,
                                            runDump});
const CommandRegistration validateRegistration({QStringLiteral("validate"), QStringLiteral("check a layout file"),
                                                kValidateHelp, runValidate});
const CommandRegistration importDbRegistration({QStringLiteral("import-db"),
                                                QStringLiteral("convert a legacy launcher database"), kImportDbHelp,
                                                runImportDb});
const CommandRegistration exportRegistration({QStringLiteral("export"), QStringLiteral("copy the user's layout out"),
                                              kExportHelp, runExport});
const CommandRegistration importRegistration({QStringLiteral("import"),
                                              QStringLiteral("make a layout file the user's layout"), kImportHelp,
                                              runImport});

}  // namespace
}  // namespace tb::ctl
