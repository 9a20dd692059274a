#pragma once

#include "base/Signal.h"
#include "platform/DefaultsStore.h"

#include <QByteArray>
#include <QFileSystemWatcher>

#include <memory>
#include <vector>

namespace tb {

// The defaults store on Linux: a JSON file (see DefaultsFileCodec), by default
// $XDG_CONFIG_HOME/Tilebloom/defaults.json. Every write replaces the file atomically.
//
// A file that cannot be read or decoded yields no values and a one-line warning on standard
// error, and is renamed to "<file>.corrupt" (or "<file>.corrupt-<time>" when that exists)
// before the first write would replace it, so the user's settings are never silently lost.
//
// With watching on, changes that another process makes to the file are taken in and reported
// to the external-change observers.
class FileDefaultsStore : public DefaultsStore {
public:
    explicit FileDefaultsStore(QString path);
    ~FileDefaultsStore() override;

    [[nodiscard]] static QString defaultPath();

    QVariant value(const QString& key) const override { return values_.value(key); }
    QStringList keys() const override { return values_.keys(); }
    void setValues(const QVariantMap& values) override;
    Subscription observeExternalChanges(std::function<void()> observer) override;

    // Starts following changes to the file made by other processes (needs an event loop).
    void startWatching();
    // Re-reads the file now if it changed; returns true when values changed.
    bool reloadIfChanged();

    [[nodiscard]] const QString& path() const { return path_; }
    // Set when the file could not be read or decoded and has not been moved aside yet.
    [[nodiscard]] bool isFileCorrupt() const { return isCorrupt_; }

private:
    void load();
    bool moveCorruptFileAside();
    void watchFile();

    QString path_;
    QVariantMap values_;
    QByteArray lastKnownBytes_;  // the file's content as last read or written by us
    bool isCorrupt_ = false;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    Signal<> externalChanges_;
};

}  // namespace tb
