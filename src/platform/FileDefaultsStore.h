#pragma once

#include "base/Signal.h"
#include "platform/DefaultsStore.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tb {

// The defaults store on Linux: a JSON file (see DefaultsFileCodec), by default
// $XDG_CONFIG_HOME/Tilebloom/defaults.json, shared with other components and with other
// processes (a running Tilebloom and tilebloomctl).
//
// Every write happens under an exclusive lock beside the file ("<file>.lock"): it re-reads the
// file, sets the keys it was given and writes the whole file back atomically, so writers never
// lose each other's keys, and keys it was not given keep their JSON exactly as it was.
// A symbolic link at the path is followed.
//
// A file that cannot be read or decoded (not a regular file, larger than 64 MB, damaged) yields
// no values and a one-line warning, and is renamed to "<file>.corrupt" (or
// "<file>.corrupt-<time>" when that exists) before the first write would replace it, so the
// user's settings are never silently lost.
//
// With watching on, changes that another process makes to the file are taken in and reported
// to the external-change observers; so are changes found when a write re-reads the file.
class FileDefaultsStore : public DefaultsStore {
public:
    using Warn = std::function<void(const QString&)>;

    // `warn` receives the one-line warnings about the file; by default they go to standard
    // error as "warning: …".
    explicit FileDefaultsStore(QString path, Warn warn = {});
    ~FileDefaultsStore() override;

    [[nodiscard]] static QString defaultPath();

    QVariant value(const QString& key) const override { return values_.value(key); }
    QStringList keys() const override { return values_.keys(); }
    std::optional<Error> write(const QVariantMap& values, const QVariantMap& valuesIfMissing) override;
    Subscription observeExternalChanges(std::function<void()> observer) override;

    // Starts following changes to the file made by other processes (needs an event loop).
    void startWatching();
    // Re-reads the file now if it changed; returns true when values changed.
    bool reloadIfChanged();

    [[nodiscard]] const QString& path() const { return path_; }
    // Set when the file could not be read or decoded and has not been moved aside yet.
    [[nodiscard]] bool isFileCorrupt() const { return isCorrupt_; }
    // The error of the last write, when it failed (also reported as a warning).
    [[nodiscard]] const std::optional<Error>& lastWriteError() const { return lastWriteError_; }

private:
    enum class Reading { unchanged, changed, unusable };
    // Reads the file and takes in what changed since it was last read or written here.
    Reading takeInFile(bool isFirstRead);
    std::optional<Error> writeLocked(const QVariantMap& values, const QVariantMap& valuesIfMissing, bool& tookIn);
    std::optional<Error> moveCorruptFileAside();
    void watchFile();

    QString path_;
    Warn warn_;
    QJsonObject json_;  // the file's JSON as last read or written by us
    QVariantMap values_;
    QByteArray lastKnownBytes_;  // the file's content as last read or written by us
    bool isCorrupt_ = false;
    std::optional<Error> lastWriteError_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    Signal<> externalChanges_;
};

}  // namespace tb
