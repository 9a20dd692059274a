#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <optional>

namespace tb {

// Icons as rendered, kept on disk between runs: a start finds the first page's icons here and
// paints them without decoding a single icon file. An entry is one icon file rendered at one pixel
// size, and answers only while that file keeps its size, its modification time and its inode (an
// updated application's new icon renders anew). The folder stays under `byteLimit`: now and then
// the entries used least recently go (a hit marks its entry as used). Safe to use from several
// threads at once; a store replaces its file atomically.
class IconDiskCache {
public:
    static constexpr qint64 kDefaultByteLimit = 24LL * 1024 * 1024;

    explicit IconDiskCache(QString folder, qint64 byteLimit = kDefaultByteLimit);

    // <cache home>/Tilebloom/icons.
    [[nodiscard]] static QString standardFolder();

    // The icon of `file` at `pixelSize`, when it was stored from the file as it is now.
    [[nodiscard]] std::optional<QImage> load(const QString& file, int pixelSize) const;
    // Keeps the icon of `file` at `pixelSize`; false (with nothing changed) when it cannot.
    bool store(const QString& file, int pixelSize, const QImage& icon);

private:
    void trimToLimit() const;

    QString folder_;
    qint64 byteLimit_;
    std::atomic<int> storesThisRun_{0};
};

}  // namespace tb
