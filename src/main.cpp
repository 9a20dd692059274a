// Tilebloom: the composition root. Builds the backends and core objects, then runs the loop.

#include "app/ConfigurationManager.h"
#include "base/QtScheduler.h"
#include "platform/FileDefaultsStore.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tilebloom"));

    tb::QtScheduler scheduler;
    auto defaults = std::make_shared<tb::FileDefaultsStore>(tb::FileDefaultsStore::defaultPath());
    defaults->startWatching();
    tb::ConfigurationManager::installShared(tb::ConfigurationManager::create(defaults, scheduler.clock()));

    std::printf("Tilebloom %s: settings loaded; the launcher window is not built yet.\n", TILEBLOOM_VERSION);
    return 0;
}
