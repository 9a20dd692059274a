#include "platform/FileDefaultsStore.h"

#include "platform/DefaultsFileCodec.h"
#include "platform/XdgPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace tb {

namespace {

void warn(const QString& message) {
    std::fprintf(stderr, "warning: %s\n", qUtf8Printable(message));
}

enum class ReadOutcome { missing, read, failed };

struct FileRead {
    ReadOutcome outcome;
    QByteArray bytes;
    QString error;
};

FileRead readFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return {ReadOutcome::missing, {}, {}};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {ReadOutcome::failed, {}, file.errorString()};
    }
    return {ReadOutcome::read, file.readAll(), {}};
}

}  // namespace

FileDefaultsStore::FileDefaultsStore(QString path) : path_(std::move(path)) { load(); }

FileDefaultsStore::~FileDefaultsStore() = default;

QString FileDefaultsStore::defaultPath() { return xdg::tilebloomConfigDirectory() + QStringLiteral("/defaults.json"); }

void FileDefaultsStore::load() {
    const FileRead read = readFile(path_);
    if (read.outcome == ReadOutcome::missing) {
        return;
    }
    if (read.outcome == ReadOutcome::failed) {
        isCorrupt_ = true;
        warn(QStringLiteral("cannot read settings file %1 (%2); using defaults, the file is kept aside").arg(path_, read.error));
        return;
    }
    auto decoded = defaults_file::decode(read.bytes);
    if (!decoded) {
        isCorrupt_ = true;
        warn(QStringLiteral("settings file %1 is damaged (%2); using defaults, the file is kept aside")
                 .arg(path_, decoded.error().message));
        return;
    }
    values_ = std::move(decoded).value();
    lastKnownBytes_ = read.bytes;
}

bool FileDefaultsStore::moveCorruptFileAside() {
    QString aside = path_ + QStringLiteral(".corrupt");
    if (QFileInfo::exists(aside)) {
        aside += QLatin1Char('-') + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    }
    if (QFileInfo::exists(path_) && !QFile::rename(path_, aside)) {
        warn(QStringLiteral("cannot move the damaged settings file %1 aside; settings are not saved").arg(path_));
        return false;
    }
    isCorrupt_ = false;
    return true;
}

void FileDefaultsStore::setValues(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
    }
    if (isCorrupt_ && !moveCorruptFileAside()) {
        return;
    }
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        warn(QStringLiteral("cannot create the folder of %1; settings are not saved").arg(path_));
        return;
    }
    const QByteArray bytes = defaults_file::encode(values_);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        warn(QStringLiteral("cannot save settings to %1 (%2)").arg(path_, file.errorString()));
        return;
    }
    lastKnownBytes_ = bytes;
    if (watcher_) {
        watchFile();  // the rename replaced the watched file
    }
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
    if (QFileInfo::exists(path_) && !watcher_->files().contains(path_)) {
        watcher_->addPath(path_);
    }
}

bool FileDefaultsStore::reloadIfChanged() {
    const FileRead read = readFile(path_);
    if (read.outcome != ReadOutcome::read || read.bytes == lastKnownBytes_) {
        return false;  // a vanished file keeps the values we hold; the next save writes them back
    }
    auto decoded = defaults_file::decode(read.bytes);
    if (!decoded) {
        isCorrupt_ = true;
        warn(QStringLiteral("settings file %1 was changed into something unreadable (%2); keeping the current "
                            "settings, the file is kept aside")
                 .arg(path_, decoded.error().message));
        lastKnownBytes_ = read.bytes;
        return false;
    }
    isCorrupt_ = false;
    lastKnownBytes_ = read.bytes;
    if (decoded.value() == values_) {
        return false;
    }
    values_ = std::move(decoded).value();
    externalChanges_.notify();
    return true;
}

}  // namespace tb
