#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tb {

// Finds icon files by the freedesktop icon theme rules: the desktop's theme, its parents
// (depth-first, each once), then hicolor, then the unthemed files lying directly in the base
// folders (/usr/share/pixmaps). Each theme's folders are listed once, on the first lookup, into
// an index by icon name, so a lookup is a few hash probes; lookups are thread-safe.
class IconTheme {
public:
    // `searchPaths` are the base folders in lookup order; empty: standardSearchPaths().
    IconTheme(QString themeName, QStringList searchPaths);
    ~IconTheme();
    IconTheme(const IconTheme&) = delete;
    IconTheme& operator=(const IconTheme&) = delete;

    // $XDG_DATA_HOME/icons, $HOME/.icons, each $XDG_DATA_DIRS/icons (default /usr/local/share,
    // /usr/share), /usr/share/pixmaps.
    [[nodiscard]] static QStringList standardSearchPaths();

    // The file of a theme icon name for icons of `pixelSize` pixels, or none. A name may carry
    // an image extension ("quillpad.png"), which the lookup ignores; names with a slash are
    // not theme names and give none.
    [[nodiscard]] std::optional<QString> find(const QString& name, int pixelSize) const;

    // The themes searched, in order (after the first lookup or index()).
    [[nodiscard]] QStringList themeChain() const;

    // Builds the index now instead of on the first lookup.
    void index() const;

private:
    struct Index;
    QString themeName_;
    QStringList searchPaths_;
    std::unique_ptr<Index> index_;
};

}  // namespace tb
