#include "imaging/IconDiskCache.h"

#include "base/CachedPixels.h"
#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>
#include <utime.h>

namespace tb {

namespace {

constexpr cached_pixels::Magic kMagic = {'T', 'B', 'I', 'C', 'O', 'N', '1', '\n'};
constexpr int kMaxCachedSide = 1024;
constexpr qint64 kMaxEntrySize = 8LL * 1024 * 1024;
// The folder is looked over after this many stores in a run, and at the first store of a run.
constexpr int kStoresBetweenTrims = 64;
// A part file this old belongs to no store under way.
constexpr int kSecondsBeforeAPartIsStale = 60;
const QString kSuffix = QStringLiteral(".icon");

// What an entry was made from: the file's path, size, modification time and inode, and the
// pixel size. None when the file cannot be looked at.
std::optional<QString> identityOf(const QString& file, int pixelSize) {
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return QStringLiteral("%1\n%2 px\n%3 bytes\n%4.%5\n%6")
        .arg(file)
        .arg(pixelSize)
        .arg(qint64(status.st_size))
        .arg(qint64(status.st_mtim.tv_sec))
        .arg(qint64(status.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'))
        .arg(quint64(status.st_ino));
}

// One entry per file and pixel size: a changed file's new rendering replaces the old one.
QString entryName(const QString& file, int pixelSize) {
    return cached_pixels::fileNameFor(file + u'#' + QString::number(pixelSize), kSuffix);
}

// Writes a new file beside `path` and renames it over `path`, so a reader sees the old entry or
// the new one. Not flushed to the disk: an entry torn by a crash fails its checksum and is
// rendered again, and a start never waits for the disk.
bool replaceFile(const QString& path, const QByteArray& bytes) {
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));
    part.setAutoRemove(true);
    if (!part.open() || part.write(bytes) != bytes.size() || !part.flush())
        return false;
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    part.setAutoRemove(false);
    return true;
}

}  // namespace

IconDiskCache::IconDiskCache(QString folder, qint64 byteLimit) : folder_(std::move(folder)), byteLimit_(byteLimit) {}

QString IconDiskCache::standardFolder() {
    return xdg::tilebloomCacheDirectory() + QStringLiteral("/icons");
}

std::optional<QImage> IconDiskCache::load(const QString& file, int pixelSize) const {
    if (pixelSize <= 0 || pixelSize > kMaxCachedSide)
        return std::nullopt;
    const std::optional<QString> identity = identityOf(file, pixelSize);
    if (!identity)
        return std::nullopt;
    const QString path = folder_ + u'/' + entryName(file, pixelSize);
    const safe_file::ReadOutcome entry = safe_file::read(path, kMaxEntrySize);
    if (!entry.ok())
        return std::nullopt;
    const auto picture = cached_pixels::decode(entry.bytes, kMagic, *identity, kMaxCachedSide);
    if (!picture || picture->width != pixelSize || picture->height != pixelSize)
        return std::nullopt;
    // Used now: the trimming keeps it over entries not used for longer.
    ::utime(QFile::encodeName(path).constData(), nullptr);
    return QImage(picture->pixels, picture->width, picture->height, picture->width * 4,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

bool IconDiskCache::store(const QString& file, int pixelSize, const QImage& icon) {
    if (icon.isNull() || icon.width() != pixelSize || icon.height() != pixelSize || pixelSize > kMaxCachedSide)
        return false;
    const std::optional<QString> identity = identityOf(file, pixelSize);
    if (!identity)
        return false;
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray data = cached_pixels::encode(kMagic, *identity, image.width(), image.height(), image.constBits(),
                                                  image.bytesPerLine());
    if (!QDir().mkpath(folder_) || !replaceFile(folder_ + u'/' + entryName(file, pixelSize), data))
        return false;
    if (storesThisRun_.fetch_add(1) % kStoresBetweenTrims == 0)
        trimToLimit();
    return true;
}

void IconDiskCache::trimToLimit() const {
    const QFileInfoList entries = QDir(folder_).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Time);
    qint64 kept = 0;
    for (const QFileInfo& entry : entries) {
        kept += entry.size();
        if (kept > byteLimit_)
            QFile::remove(entry.filePath());
    }
    // A store cut short (the program killed between writing and renaming) leaves its part behind.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-kSecondsBeforeAPartIsStale);
    for (const QFileInfo& part : QDir(folder_).entryInfoList({QStringLiteral("*.part")}, QDir::Files)) {
        if (part.lastModified() < stale)
            QFile::remove(part.filePath());
    }
}

}  // namespace tb
