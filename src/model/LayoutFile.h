#pragma once

#include "model/LayoutPersistence.h"

namespace tb {

// The layout file on disk. Writes go to a temporary file in the same folder, are flushed to the
// disk, and then renamed over the old file, so a crash, power loss or full disk leaves either
// the old or the new layout, never a torn one; a symbolic link is followed. Only a regular file
// of at most 64 MB is read. The folder is created (with its parents) on every access.
class LayoutFile final : public LayoutPersistence {
public:
    explicit LayoutFile(QString path);

    // $XDG_DATA_HOME/Tilebloom/tilebloom_data.json (XDG_DATA_HOME defaults to ~/.local/share).
    [[nodiscard]] static QString defaultPath();

    [[nodiscard]] std::optional<QByteArray> read() override;
    [[nodiscard]] QString readProblem() const override { return readProblem_; }
    [[nodiscard]] std::optional<Error> write(const QByteArray& bytes) override;
    std::optional<QString> keepAside(const QString& suffix) override;
    [[nodiscard]] QString location() const override { return path_; }

    // Writes `bytes` to `path` atomically, as described above.
    [[nodiscard]] static std::optional<Error> writeAtomically(const QString& path, const QByteArray& bytes);
    // A name beside `path` for keeping the file aside: "<path>.<suffix>-<UTC time stamp>", with a
    // counter added when that name is taken.
    [[nodiscard]] static QString asideName(const QString& path, const QString& suffix);

private:
    void ensureFolder() const;

    QString path_;
    QString readProblem_;
};

}  // namespace tb
