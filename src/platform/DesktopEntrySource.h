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

private:
    [[nodiscard]] bool tryExecFound(const QString& program) const;

    Options options_;
};

}  // namespace tb
