/*
 * Keeps an in-memory copy of the settings file, as decoded values and as raw JSON, and keeps it in
 * step with the file through takeInFile. Construction reads the file once. write re-reads it under
 * the lock, merges the given keys into both copies and writes the whole JSON back atomically. Once
 * watching starts, every folder or file signal triggers a re-read. lastKnownBytes_ lets a re-read
 * skip content already seen, and isCorrupt_ carries an unreadable file's state to the next write,
 * which moves the file aside first.
 */
#include "platform/FileDefaultsStore.h"

#include "platform/DefaultsFileCodec.h"
#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tb {

// A missing warn is replaced, so later code can call warn_ without checking it.
FileDefaultsStore::FileDefaultsStore(QString path, Warn warn) : path_(std::move(path)), warn_(std::move(warn)) {
    if (!warn_) {
        warn_ = [](const QString& message) { std::fprintf(stderr, "warning: %s\n", qUtf8Printable(message)); };
    }
    (void)takeInFile(true);
}

FileDefaultsStore::~FileDefaultsStore() = default;

QString FileDefaultsStore::defaultPath() { return xdg::tilebloomConfigDirectory() + QStringLiteral("/defaults.json"); }

FileDefaultsStore::Reading FileDefaultsStore::takeInFile(bool isFirstRead) {
    const QString keeping =
        isFirstRead ? QStringLiteral("using the defaults") : QStringLiteral("keeping the current settings");
    safe_file::ReadOutcome read = safe_file::read(path_, safe_file::kDocumentSizeLimit);
    if (read.problem == safe_file::ReadProblem::missing) {
        return Reading::unchanged;  // a vanished file keeps the values we hold; the next write stores them
    }
    if (!read) {
        // Warns only on the way into the corrupt state, so a file that stays unreadable warns once
        // and not on every re-read.
        if (!isCorrupt_) {
            warn_(QStringLiteral("settings file %1 cannot be read (%2); %3").arg(path_, read.reason, keeping));
        }
        isCorrupt_ = true;
        return Reading::unusable;
    }
    // Content already seen needs no decoding. This is how the watcher's reaction to our own atomic
    // write reports no change.
    if (!isFirstRead && read.bytes == lastKnownBytes_) {
        return isCorrupt_ ? Reading::unusable : Reading::unchanged;
    }
    // Recorded before decoding, so the same damaged bytes are not decoded or warned about again;
    // different bytes are.
    lastKnownBytes_ = read.bytes;
    auto decoded = defaults_file::decodeDocument(read.bytes);
    if (!decoded) {
        isCorrupt_ = true;
        warn_(QStringLiteral("settings file %1 is damaged (%2); %3").arg(path_, decoded.error().message, keeping));
        return Reading::unusable;
    }
    isCorrupt_ = false;
    json_ = std::move(decoded.value().json);
    // json_ was replaced even when the values compare equal, so the next write starts from the
    // file's JSON as it is now.
    if (decoded.value().values == values_) {
        return Reading::unchanged;
    }
    values_ = std::move(decoded.value().values);
    return Reading::changed;
}

std::optional<Error> FileDefaultsStore::moveCorruptFileAside() {
    QString aside = path_ + QStringLiteral(".corrupt");
    // An earlier aside copy is kept: the new one gets a UTC timestamp suffix down to milliseconds.
    if (QFileInfo::exists(aside)) {
        aside += QLatin1Char('-') + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    }
    const QByteArray nativePath = QFile::encodeName(path_);
    struct stat info {};
    // lstat looks at the path itself without following a link. When nothing is there, there is
    // nothing to keep, and the corrupt mark is simply cleared.
    if (::lstat(nativePath.constData(), &info) == 0 &&
        ::rename(nativePath.constData(), QFile::encodeName(aside).constData()) != 0) {
        return Error{QStringLiteral("settings not saved: cannot keep the unreadable settings file %1 aside: %2")
                         .arg(path_, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    isCorrupt_ = false;
    return std::nullopt;
}

// Observers are told when the re-read under the lock brought in values from elsewhere, even if the
// save then failed.
std::optional<Error> FileDefaultsStore::write(const QVariantMap& values, const QVariantMap& valuesIfMissing) {
    bool tookIn = false;
    lastWriteError_ = writeLocked(values, valuesIfMissing, tookIn);
    if (lastWriteError_) {
        warn_(lastWriteError_->message);
    }
    if (tookIn) {
        externalChanges_.notify();
    }
    return lastWriteError_;
}

std::optional<Error> FileDefaultsStore::writeLocked(const QVariantMap& values, const QVariantMap& valuesIfMissing,
                                                    bool& tookIn) {
    const QString folder = QFileInfo(path_).absolutePath();
    std::optional<Error> error;
    // The lock lives until this function returns, so the re-read, the merge and the atomic write
    // all happen while other writers wait.
    std::optional<safe_file::ExclusiveLock> lock;
    if (!QDir().mkpath(folder)) {
        error = Error{QStringLiteral("settings not saved: cannot create the folder %1").arg(folder)};
    } else {
        // Other writers wait here; what they stored is read again and written back with ours.
        lock.emplace(path_ + QStringLiteral(".lock"));
        if (lock->error()) {
            error = Error{QStringLiteral("settings not saved: ") + lock->error()->message};
        } else {
            // The re-read puts another writer's keys into values_ and json_ before ours are
            // applied, so writing json_ back keeps them.
            tookIn = takeInFile(false) == Reading::changed;
        }
    }
    // Held in memory even when they cannot be stored.
    auto apply = [this](const QString& key, const QVariant& value) {
        values_.insert(key, value);
        json_.insert(key, defaults_file::toJson(value));
    };
    for (auto it = values.begin(); it != values.end(); ++it) {
        apply(it.key(), it.value());
    }
    for (auto it = valuesIfMissing.begin(); it != valuesIfMissing.end(); ++it) {
        // Checked after the re-read, so a key that another process stored wins over a value given
        // only if missing.
        if (!values_.contains(it.key())) {
            apply(it.key(), it.value());
        }
    }
    if (error) {
        return error;
    }
    // A file that could not be read is moved aside before the atomic write replaces it; if the
    // move fails, nothing is written.
    if (isCorrupt_) {
        if ((error = moveCorruptFileAside())) {
            return error;
        }
    }
    // The whole JSON is encoded, so keys this store never set keep the exact JSON last read from
    // the file.
    const QByteArray bytes = defaults_file::encodeJson(json_);
    if ((error = safe_file::writeAtomically(path_, bytes))) {
        return Error{QStringLiteral("settings not saved: ") + error->message};
    }
    // Remembering our own bytes makes the watcher's reload after this write see no change.
    lastKnownBytes_ = bytes;
    if (watcher_) {
        watchFile();  // the rename replaced the watched file
    }
    return std::nullopt;
}

Subscription FileDefaultsStore::observeExternalChanges(std::function<void()> observer) {
    return externalChanges_.connect([observer = std::move(observer)] { observer(); });
}

void FileDefaultsStore::startWatching() {
    if (watcher_) {
        return;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    QDir().mkpath(folder);
    // Connections use the watcher as their context, so they end with it. Each signal re-adds the
    // file watch, which a replaced file loses, before re-reading.
    watcher_ = std::make_unique<QFileSystemWatcher>();
    // Atomic saves replace the file, so the folder is watched too: it reports the rename.
    watcher_->addPath(folder);
    watchFile();
    auto onChange = [this](const QString&) {
        watchFile();
        reloadIfChanged();
    };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), onChange);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), onChange);
}

void FileDefaultsStore::watchFile() {
    // Adds the file only when it exists and is not watched yet; a file created later is picked up
    // at the next folder signal.
    if (QFileInfo::exists(path_) && !watcher_->files().contains(path_)) {
        watcher_->addPath(path_);
    }
}

bool FileDefaultsStore::reloadIfChanged() {
    // Only a change in the decoded values notifies; unchanged and unusable readings do not.
    if (takeInFile(false) != Reading::changed) {
        return false;
    }
    externalChanges_.notify();
    return true;
}

}  // namespace tb
