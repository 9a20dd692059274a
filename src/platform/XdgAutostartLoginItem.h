#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

namespace tb {

// Launch at login through an XDG autostart entry "tilebloom.desktop" that runs the program with
// "--login". The user's entry (in $XDG_CONFIG_HOME/autostart) overrides one of the same name in
// the system folders ($XDG_CONFIG_DIRS). Enabling writes our entry; disabling removes our own
// entry, or writes Hidden=true over an entry that is not ours or that the system provides.
class XdgAutostartLoginItem : public LoginItem {
public:
    inline static const QString kLoginArgument = QStringLiteral("--login");
    inline static const QString kEntryName = QStringLiteral("tilebloom.desktop");

    // `executable` is the program to start; `arguments` are this run's command-line arguments.
    XdgAutostartLoginItem(QString executable, QStringList arguments);

    [[nodiscard]] bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    [[nodiscard]] bool wasLaunchedAtLogin() const override;

    [[nodiscard]] static QString userEntryPath();
    // The Exec value that starts `executable` with the login flag, quoted as desktop entries
    // require; empty when the path cannot be written into an entry (a line break in it).
    [[nodiscard]] static QString execLine(const QString& executable);

private:
    [[nodiscard]] QString systemEntryPath() const;

    QString executable_;
    QStringList arguments_;
};

}  // namespace tb
