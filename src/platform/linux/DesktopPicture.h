#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

namespace tb {

class X11Connection;

// The desktop picture of a screen, as the desktop shows it: the root window's background pixmap
// (_XROOTPMAP_ID, set by most desktops and by feh, xloadimage, nitrogen…) cropped to the screen,
// else the picture file the desktop is configured with (GNOME, Cinnamon and MATE through
// GSettings; XFCE through its xfconf channel file; KDE through its applet configuration; feh
// through ~/.fehbg), else none (the caller paints a bundled default).
struct DesktopPicture {
    QImage image;
    // Stable for the same picture: "file:PATH:SIZE:MTIME" or "root:HASH" of the pixels.
    QString identity;
};

// `screen` in root window coordinates. Main thread (it talks to the X server).
[[nodiscard]] std::optional<DesktopPicture> desktopPictureForScreen(X11Connection* connection, const QRect& screen);

// The picture file the desktop is configured with, without reading it.
[[nodiscard]] std::optional<QString> configuredDesktopPicturePath();

}  // namespace tb
