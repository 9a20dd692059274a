#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tb {

// Where the layout store keeps the layout file's bytes. LayoutFile writes a real file
// atomically; InMemoryLayoutPersistence keeps the bytes in memory for tests and dry runs.
class LayoutPersistence {
public:
    virtual ~LayoutPersistence() = default;

    // The stored bytes, or nothing when there is no file or it cannot be read.
    [[nodiscard]] virtual std::optional<QByteArray> read() = 0;
    // Why the last read gave nothing although something is there (not a regular file, too large,
    // unreadable), in a few words; empty when there was simply nothing to read.
    [[nodiscard]] virtual QString readProblem() const { return {}; }
    // Replaces the stored bytes as a whole: afterwards readers see the old or the new bytes,
    // never a mixture. Returns the error when the bytes could not be stored.
    [[nodiscard]] virtual std::optional<Error> write(const QByteArray& bytes) = 0;
    // Moves the stored bytes out of the way under a name with `suffix` and a time stamp, so that
    // a following write does not destroy them. Returns where they went, or nothing.
    virtual std::optional<QString> keepAside(const QString& suffix) = 0;
    // A short description of the place, for messages.
    [[nodiscard]] virtual QString location() const = 0;
};

}  // namespace tb
