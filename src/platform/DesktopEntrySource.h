#pragma once

#include "platform/ApplicationSource.h"

#include <QStringList>

namespace tb {

// Installed applications on a freedesktop system: the desktop entries under
// <data home>/applications and <each data dir>/applications. An entry's desktop file id is its
// path below "applications" with "/" replaced by "-"; the first folder that holds an id wins,
// even when that entry is hidden. Listed are entries of Type=Application with a Name that are
// neither NoDisplay nor Hidden, pass OnlyShowIn/NotShowIn for $XDG_CURRENT_DESKTOP and whose
// TryExec program exists. The identifier is the desktop file id without ".desktop"; the
// location is the entry's path.
class DesktopEntrySource final : public ApplicationSource {
public:
    struct Options {
        QStringList applicationFolders;  // searched in order
        QString locale;                  // messages locale for Name[…]
        QStringList currentDesktops;     // from XDG_CURRENT_DESKTOP
        QStringList executablePath;      // folders searched for a relative TryExec
    };

    // Folders, locale, desktops and PATH from the environment.
    DesktopEntrySource();
    explicit DesktopEntrySource(Options options);

    [[nodiscard]] static Options optionsFromEnvironment();

    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const override;
    // Entries that exist but cannot be read or parsed, and entries whose file name is not UTF-8,
    // are reported as unreadable; an entry that is gone, hidden or not shown here is not reported.
    [[nodiscard]] ApplicationScan scan() const override;

    [[nodiscard]] const Options& options() const { return options_; }

private:
    [[nodiscard]] bool tryExecFound(const QString& program) const;

    Options options_;
};

}  // namespace tb
