/*
 * Watches the folder and the file with one QFileSystemWatcher and calls onChange_ on any signal
 * from either. The file is re-added first, because a replaced or newly created file is not yet
 * watched.
 */
#include "platform/FileWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace tb {

FileWatcher::FileWatcher(QString path, std::function<void()> onChange)
    : path_(std::move(path)), onChange_(std::move(onChange)), watcher_(std::make_unique<QFileSystemWatcher>()) {
    const QString folder = QFileInfo(path_).absolutePath();
    // The folder is created so that it can be watched before the file exists.
    QDir().mkpath(folder);
    watcher_->addPath(folder);
    watchFile();
    auto changed = [this](const QString&) {
        watchFile();
        onChange_();
    };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), changed);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), changed);
}

FileWatcher::~FileWatcher() = default;

void FileWatcher::watchFile() {
    if (QFileInfo::exists(path_) && !watcher_->files().contains(path_))
        watcher_->addPath(path_);
}

}  // namespace tb
