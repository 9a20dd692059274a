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

// Which picture the desktop shows on a screen, without reading all of its pixels: enough to find a
// blurred copy made before, so a start or a show with that copy at hand decodes nothing.
struct DesktopPictureReference {
    // As `DesktopPicture::identity`; the same picture gets the same one either way.
    QString identity;
    // The configured picture file, or empty for the root window's pixmap.
    QString path;
    unsigned long pixmap = 0;
    QRect area;  // the part of the pixmap under the screen

    // A file can be decoded on any thread; the pixmap is read through the main thread's connection.
    [[nodiscard]] bool readsOnAnyThread() const { return !path.isEmpty(); }
};

// `screen` in root window coordinates. Main thread (it talks to the X server).
[[nodiscard]] std::optional<DesktopPicture> desktopPictureForScreen(X11Connection* connection, const QRect& screen);
// The picture `desktopPictureForScreen` would read, found the same way: a few lines of the pixmap,
// or a file's header. Main thread.
[[nodiscard]] std::optional<DesktopPictureReference> desktopPictureReferenceForScreen(X11Connection* connection,
                                                                                    const QRect& screen);
// The referenced picture's pixels, or none when it has gone or does not decode. A file on any
// thread; a pixmap on the main thread only.
[[nodiscard]] QImage readDesktopPicture(X11Connection* connection, const DesktopPictureReference& reference,
                                        const QRect& screen);

// The picture file the desktop is configured with, without reading it.
[[nodiscard]] std::optional<QString> configuredDesktopPicturePath();

}  // namespace tb
