#pragma once

#include <QString>

#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace tb {

// Calls back when the file at a path may have changed: written in place, replaced by a rename
// (as atomic saves do), created or removed. Watches the folder too, since a rename replaces the
// watched file. Spurious calls happen (anything else in the folder changing); the callback
// compares what it cares about. Needs Qt's event loop; main thread only.
class FileWatcher {
public:
    FileWatcher(QString path, std::function<void()> onChange);
    ~FileWatcher();

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

private:
    void watchFile();

    QString path_;
    std::function<void()> onChange_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

}  // namespace tb
