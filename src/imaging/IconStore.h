#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tb {

// Application icons as pixels: a theme icon name (looked up in the desktop's icon theme, then
// its parents, then hicolor, by the freedesktop icon theme rules, SVG included) or an absolute
// file path, rendered once per (source, pixel size) into an image of exactly that size and kept
// in a cache of `cacheLimit` entries, and optionally on disk for the next run. Rendering happens
// on worker threads; a request that misses the cache starts one load per key and the store says
// `iconReady(key)` on the main thread when it is in. A source that cannot be found or decoded renders the generic application icon, so a
// cell is never empty. Requests come from the main thread; the lookups are thread-safe.
class IconStore : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The theme the desktop is set to ("" when unknown: hicolor only).
        QString themeName;
        // Base folders holding icon themes, in lookup order ($HOME/.icons, $XDG_DATA_DIRS/icons,
        // /usr/share/pixmaps). Empty: the standard folders for this user.
        QStringList searchPaths;
        int cacheLimit = 300;
        // Where rendered icons are kept between runs (IconDiskCache); none when empty. Icons
        // rendered for the screen are kept there; those preloaded in the background are not.
        QString diskCacheFolder;
    };
    enum class Priority { visible, background };

    explicit IconStore(Options options, QObject* parent = nullptr);
    ~IconStore() override;

    // The cache key of a source at a pixel size.
    [[nodiscard]] static QString key(const QString& nameOrPath, int pixelSize);

    // The icon when it is rendered; otherwise starts its load (once per key) and returns none.
    [[nodiscard]] std::optional<QImage> icon(const QString& nameOrPath, int pixelSize);
    // The icon, rendered on the calling thread when it is not cached (drag images).
    [[nodiscard]] QImage iconNow(const QString& nameOrPath, int pixelSize);
    // Starts loading these sources at this size (the shown page and its neighbours).
    void warm(const QStringList& namesOrPaths, int pixelSize, Priority priority);
    // Reads the icon folders again (applications were installed or removed) and renders again,
    // in the background, the cached icons that came out generic; each is announced with
    // iconReady as it is done. Until then the store answers with what it has.
    void reloadThemes();
    // Blocks until every load started so far has finished (start-up, tests, benchmarks).
    void waitForLoads();
    // The neutral application-shaped icon shown for sources that do not resolve.
    [[nodiscard]] QImage genericApplicationIcon(int pixelSize);

Q_SIGNALS:
    void iconReady(const QString& key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
