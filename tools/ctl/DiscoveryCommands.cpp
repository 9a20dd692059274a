// tilebloomctl scan and reconcile: application discovery and the merge from the command line.

#include "CtlCommand.h"
#include "LayoutCtlHelpers.h"

#include "model/BundleScanner.h"
#include "model/LayoutFile.h"
#include "model/LayoutFileCodec.h"
#include "model/LayoutMerge.h"
#include "platform/DesktopEntrySource.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace tb::ctl {
namespace {

// Printed for `scan --help` and registered as the command's full help.
const QString kScanHelp = QStringLiteral(
    "usage: tilebloomctl scan [--bundles DIR…]\n"
    "\n"
    "Lists the installed applications, one line each: BUNDLE-ID<TAB>NAME<TAB>LOCATION, sorted by\n"
    "identifier. Without --bundles: the desktop entries in $XDG_DATA_HOME/applications and\n"
    "$XDG_DATA_DIRS/applications. With --bundles: the application bundles (*.app) under the\n"
    "folders that follow it.\n");

const QString kReconcileHelp = QStringLiteral(
    "usage: tilebloomctl reconcile [--layout FILE] [--bundles DIR…] [--write]\n"
    "\n"
    "Loads the layout (the user's, or FILE), scans as `scan` does and merges the result as the\n"
    "launcher's rescan does: later duplicates and uninstalled applications go, new applications\n"
    "are appended to the last page. A scan that finds nothing leaves a layout with applications\n"
    "alone. Prints the resulting layout dump; --write also saves it (atomically) where it was read.\n");

// `--bundles` selects a BundleScanner over the given folders; without it the desktop entries are
// scanned.
std::unique_ptr<ApplicationSource> sourceFor(const ParsedArguments& parsed) {
    if (parsed.lists.contains(QStringLiteral("--bundles"))) {
        QStringList folders;
        for (const QString& folder : parsed.lists.value(QStringLiteral("--bundles")))
            folders.append(QFileInfo(folder).absoluteFilePath());
        return std::make_unique<BundleScanner>(folders);
    }
    return std::make_unique<DesktopEntrySource>();
}

// Turns tabs, newlines and carriage returns into spaces, so a name such as "a\tb" cannot split a
// tab-separated line: it prints as "a b".
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

int runScan(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kScanHelp);
    // `--bundles` is the only option scan accepts; it takes a list of folders.
    const ParsedArguments parsed = parseArguments(arguments, {}, {}, {QStringLiteral("--bundles")});
    if (parsed.error)
        return fail(*parsed.error);
    if (!parsed.positional.isEmpty())
        return fail(QStringLiteral("usage: tilebloomctl scan [--bundles DIR…]"));
    std::vector<DiscoveredApp> apps = sourceFor(parsed)->scanApplications();
    std::sort(apps.begin(), apps.end(),
              [](const DiscoveredApp& a, const DiscoveredApp& b) { return a.bundleID.toUtf8() < b.bundleID.toUtf8(); });
    for (const DiscoveredApp& app : apps)
        printLine(oneLine(app.bundleID) + QLatin1Char('\t') + oneLine(app.name) + QLatin1Char('\t') + oneLine(app.url));
    return 0;
}

int runReconcile(const QStringList& arguments) {
    if (wantsHelp(arguments))
        return printHelp(kReconcileHelp);
    const ParsedArguments parsed = parseArguments(arguments, {QStringLiteral("--write")}, {QStringLiteral("--layout")},
                                                  {QStringLiteral("--bundles")});
    if (parsed.error)
        return fail(*parsed.error);
    if (!parsed.positional.isEmpty())
        return fail(QStringLiteral("usage: tilebloomctl reconcile [--layout FILE] [--bundles DIR…] [--write]"));
    // Made absolute, so `--write` saves to the same file that was read, whether the path came from
    // --layout or the default.
    const QString path =
        QFileInfo(parsed.values.value(QStringLiteral("--layout"), LayoutFile::defaultPath())).absoluteFilePath();
    const auto layout = readLayout(path);
    if (!layout)
        return fail(layout.error().message);

    const ApplicationScan scan = sourceFor(parsed)->scan();
    QSet<QString> stillInstalled;
    // Each unreadable application is warned about and still counts as installed, so the merge
    // keeps it in the layout.
    for (const UnreadableApp& app : scan.unreadable) {
        warn(app.warning());
        stillInstalled.insert(app.bundleID);
    }
    RudidiveItem::List result = layout.value();
    // Skipping the merge when the scan is empty and the layout already has applications keeps a
    // failed scan from emptying the layout.
    if (!scan.apps.empty() || !LayoutMerge::containsApps(result))
        result = LayoutMerge::merge(result, scan.apps, stillInstalled);
    if (parsed.flags.contains(QStringLiteral("--write"))) {
        // A failed write ends with the error line, and no dump is printed.
        if (const auto error = LayoutFile::writeAtomically(path, LayoutFileCodec::encode(result)))
            return fail(error->message);
    }
    printDump(result);
    return 0;
}

// Constructed during static initialisation, which adds `scan` to the registry before main runs.
const CommandRegistration scanRegistration({QStringLiteral("scan"), QStringLiteral("list the installed applications"),
                                            kScanHelp, runScan});
const CommandRegistration reconcileRegistration({QStringLiteral("reconcile"),
                                                 QStringLiteral("merge the installed applications into a layout"),
                                                 kReconcileHelp, runReconcile});

}  // namespace
}  // namespace tb::ctl
