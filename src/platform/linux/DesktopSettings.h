#pragma once

#include <QString>

namespace tb {

class X11Connection;

// The icon theme the desktop is set to: the XSETTINGS manager's Net/IconThemeName (what GTK and
// Qt's GNOME integration follow), else gtk-icon-theme-name in GTK's settings.ini (4.0, then 3.0),
// else Theme in the [Icons] group of KDE's kdeglobals, else "" (hicolor only).
[[nodiscard]] QString desktopIconThemeName(X11Connection* connection);

}  // namespace tb
