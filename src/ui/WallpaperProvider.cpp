/*
 * Finds the background picture for a screen, blurs it once, and hands the blurred image to
 * callers. provide chooses a picture first: the desktop picture when it has an identity plus
 * either pixels or a reader, otherwise the default file, identified by its path, size and time. It
 * then answers from the last delivered picture, then from the blur cache, then by joining a blur
 * already running for the same identity. Only if all of those fail does it start a new blur on a
 * user-initiated worker queue. The worker reads, blurs and stores the picture and posts the result
 * to the main queue. There, finish hands it to every caller waiting on that identity and keeps it
 * as the last picture.
 */
#include "ui/WallpaperProvider.h"

#include "base/Scheduler.h"
#include "platform/SafeFile.h"

#include <QFileInfo>

#include <algorithm>

namespace tb {
namespace {

// A bundled picture is a few hundred kilobytes; anything far larger is not ours.
constexpr qint64 kPictureSizeLimit = 64LL * 1024 * 1024;

// A failed read and bytes that QImage cannot decode both give a null image, which the worker
// treats as having no picture.
QImage readPicture(const QString& path) {
    const auto file = safe_file::read(path, kPictureSizeLimit);
    return file ? QImage::fromData(file.bytes) : QImage();
}

}  // namespace

WallpaperProvider::WallpaperProvider(Scheduler& scheduler, Sources sources)
    : scheduler_(scheduler), sources_(std::move(sources)) {}

// Returns an empty identity for anything that is not a regular file, such as a missing path or a
// directory, and provide then gives up. Rewriting the file with a new size or modification time
// gives a new identity, and so a new blur.
QString WallpaperProvider::fileIdentity(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    return QStringLiteral("file:%1:%2:%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

void WallpaperProvider::provide(const QRect& screen, Deliver deliver) {
    QImage picture;
    QString identity;
    std::function<QImage()> read;
    bool readsOnAnyThread = false;
    // The desktop picture is used only when it has a non-empty identity and either pixels or a
    // reader; anything less falls back to the default file.
    if (auto desktop = sources_.desktopPicture ? sources_.desktopPicture(screen) : std::nullopt;
        desktop && (!desktop->image.isNull() || desktop->read) && !desktop->identity.isEmpty()) {
        picture = std::move(desktop->image);
        identity = desktop->identity;
        if (picture.isNull()) {
            read = std::move(desktop->read);
            readsOnAnyThread = desktop->readsOnAnyThread;
        }
    } else {
        identity = fileIdentity(sources_.defaultPicturePath);
        // When there is no default file either, deliver is never called for this request.
        if (identity.isEmpty()) {
            return;
        }
    }

    // The same picture as last time is delivered synchronously, before anything is read.
    if (identity == lastIdentity_ && !lastBlurred_.isNull()) {
        deliver(lastBlurred_);
        return;
    }
    if (sources_.loadBlurred) {
        // A cached entry that holds a null image counts as a miss.
        if (auto cached = sources_.loadBlurred(identity); cached && !cached->isNull()) {
            lastIdentity_ = identity;
            lastBlurred_ = *cached;
            deliver(lastBlurred_);
            return;
        }
    }
    // One blur per picture, however often the window asks while it runs.
    const auto running = std::find_if(blurring_.begin(), blurring_.end(),
                                      [&identity](const Blurring& entry) { return entry.identity == identity; });
    if (running != blurring_.end()) {
        running->waiting.push_back(std::move(deliver));
        return;
    }
    // Pixels that only the main thread may read are read now, and only now that no blurred copy
    // of them is known.
    if (read && !readsOnAnyThread) {
        picture = read();
        read = nullptr;
    }
    // The entry is registered before the work is queued, so a second provide for this identity
    // waits on it instead of blurring again.
    blurring_.push_back({identity, {std::move(deliver)}});

    Queue& main = scheduler_.main();
    scheduler_.global(QueuePriority::userInitiated)
        .async([&main, picture, read = std::move(read), identity, path = sources_.defaultPicturePath,
                blur = sources_.blur, store = sources_.storeBlurred,
                done = lifetime_.guard([this](const QString& id, const QImage& image) { finish(id, image); })] {
            // The worker tries the given pixels, then a reader allowed off the main thread, then
            // the default file. For example, a main-thread reader that returned null leaves both
            // null, so the default picture is read.
            QImage source = picture.isNull() && read ? read() : picture;
            if (source.isNull()) {
                source = readPicture(path);
            }
            // With no picture or no blur function the result is null, and finish then drops the
            // waiting callers.
            QImage blurred = source.isNull() || !blur ? QImage() : blur(source);
            if (!blurred.isNull() && store) {
                store(identity, blurred);
            }
            // The result goes back through the main queue because blurring_ and the last picture
            // are only touched on the main thread.
            main.async([done, identity, blurred = std::move(blurred)] { done(identity, blurred); });
        });
}

// The waiting list is moved out before the entry is erased, since erasing invalidates it. A null
// result removes the entry without delivering anything, so the next provide for that identity
// starts a fresh attempt.
void WallpaperProvider::finish(const QString& identity, const QImage& blurred) {
    const auto entry = std::find_if(blurring_.begin(), blurring_.end(),
                                    [&identity](const Blurring& candidate) { return candidate.identity == identity; });
    if (entry == blurring_.end()) {
        return;
    }
    std::vector<Deliver> waiting = std::move(entry->waiting);
    blurring_.erase(entry);
    if (blurred.isNull()) {
        return;
    }
    lastIdentity_ = identity;
    lastBlurred_ = blurred;
    for (const Deliver& deliver : waiting) {
        deliver(blurred);
    }
}

}  // namespace tb
