// Tilebloom: the composition root. Builds the backends and core objects, then runs start-up as
// far as it exists: settings, then the layout (file, else databases, else the installed
// applications), printed as the layout dump. The launcher window is not built yet, so the
// program says so and ends instead of showing nothing.

#include "app/CommandLine.h"
#include "base/NotificationCenter.h"
#include "base/QtScheduler.h"
#include "config/ConfigurationManager.h"
#include "model/LayoutDump.h"
#include "model/LayoutFile.h"
#include "model/RudidiveItemManager.h"
#include "platform/DesktopEntrySource.h"
#include "platform/FileDefaultsStore.h"
#include "platform/FileWatcher.h"

#include <QApplication>

#include <cstdio>

namespace {

void printLine(const QString& line) { std::printf("%s\n", qUtf8Printable(line)); }

}  // namespace

int main(int argc, char** argv) {
    // Install tracking and the feedback page belong to services this build does not have;
    // both modes end at once without starting the interface.
    if (argc == 2 && (std::string_view(argv[1]) == "-install" || std::string_view(argv[1]) == "-feedback")) {
        return 0;
    }

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const auto commandLine = tb::parseCommandLine(arguments);
    if (!commandLine) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(commandLine.error().message));
        return tb::kUsageExitCode;
    }
    if (commandLine.value().action == tb::CommandLine::Action::help) {
        std::fputs(qUtf8Printable(tb::commandLineHelp()), stdout);
        return 0;
    }
    if (commandLine.value().action == tb::CommandLine::Action::version) {
        printLine(tb::versionLine());
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tilebloom"));

    tb::QtScheduler scheduler;
    tb::NotificationCenter notifications(scheduler.main());

    auto defaults = std::make_shared<tb::FileDefaultsStore>(tb::FileDefaultsStore::defaultPath());
    defaults->startWatching();
    tb::ConfigurationManager::installShared(tb::ConfigurationManager::create(defaults, scheduler.clock()));

    tb::RudidiveItemManager::Environment environment{scheduler, notifications,
                                                     std::make_shared<tb::LayoutFile>(tb::LayoutFile::defaultPath()),
                                                     std::make_shared<tb::DesktopEntrySource>()};
    environment.print = printLine;
    auto itemManager = tb::RudidiveItemManager::create(std::move(environment));
    itemManager->load();
    // Changes that others make to the layout file (tilebloomctl import, a file-sync tool) are
    // taken in while the launcher runs.
    tb::FileWatcher layoutWatcher(tb::LayoutFile::defaultPath(),
                                  [itemManager] { itemManager->reloadIfChangedOutside(); });
    const QString dump = tb::LayoutDump::dump(itemManager->rootPages());
    std::fputs(qUtf8Printable(dump), stdout);

    printLine(QStringLiteral("Tilebloom %1: settings and layout loaded; the launcher window is not built yet, so "
                             "there is nothing to show.")
                  .arg(QString::fromLatin1(TILEBLOOM_VERSION)));
    return 0;
}
