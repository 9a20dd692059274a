#pragma once

#include "base/Lifetime.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tb {

class Scheduler;

// The launcher window's background for a screen: the desktop picture of that screen blurred, else
// the bundled default picture blurred. A picture blurred before (this run, or an earlier one
// through the blur cache) is delivered at once; otherwise it is blurred on a worker thread,
// delivered on the main thread and kept in the cache for the next start. Main thread only.
class WallpaperProvider {
public:
    struct Picture {
        QImage image;
        // Stable for the same picture (a path with size and time, or a hash of the pixels).
        QString identity;
        // When `image` is null: reads the pixels, only when no blurred copy of `identity` is known
        // (a null image: the bundled default is painted instead). On a worker thread when
        // `readsOnAnyThread`, else on the main thread.
        std::function<QImage()> read = nullptr;
        bool readsOnAnyThread = false;
    };
    struct Sources {
        // The desktop's picture for a screen (root coordinates), or none. Main thread.
        std::function<std::optional<Picture>(const QRect& screen)> desktopPicture;
        // The picture painted when the desktop's cannot be had.
        QString defaultPicturePath;
        // Blurred pictures by identity; may be left empty (nothing is kept).
        std::function<std::optional<QImage>(const QString& identity)> loadBlurred;
        std::function<void(const QString& identity, const QImage& blurred)> storeBlurred;
        // The blur itself, any thread.
        std::function<QImage(const QImage& picture)> blur;
    };
    using Deliver = std::function<void(const QImage& blurred)>;

    WallpaperProvider(Scheduler& scheduler, Sources sources);

    // Delivers the blurred background for `screen`, at once when it is known, else later; never
    // delivers for a request when the picture cannot be made (the window keeps its plain colour).
    void provide(const QRect& screen, Deliver deliver);

    // The identity of the bundled default picture: its path, size and modification time.
    [[nodiscard]] static QString fileIdentity(const QString& path);

private:
    struct Blurring {
        QString identity;
        std::vector<Deliver> waiting;
    };

    void finish(const QString& identity, const QImage& blurred);

    Scheduler& scheduler_;
    Sources sources_;
    // The last picture delivered, so showing the launcher again costs nothing.
    QString lastIdentity_;
    QImage lastBlurred_;
    std::vector<Blurring> blurring_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
