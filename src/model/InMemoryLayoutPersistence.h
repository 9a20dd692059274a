#pragma once

#include "model/LayoutPersistence.h"

#include <QStringList>

#include <mutex>

namespace tb {

// Layout bytes held in memory. Thread-safe, since the store saves from a background queue.
class InMemoryLayoutPersistence final : public LayoutPersistence {
public:
    explicit InMemoryLayoutPersistence(std::optional<QByteArray> initial = std::nullopt);

    [[nodiscard]] std::optional<QByteArray> read() override;
    [[nodiscard]] std::optional<Error> write(const QByteArray& bytes) override;
    std::optional<QString> keepAside(const QString& suffix) override;
    [[nodiscard]] QString location() const override { return QStringLiteral("memory"); }

    // Makes the following writes fail with `message`, or succeed again with nothing.
    void setWriteFailure(std::optional<QString> message);
    [[nodiscard]] int writeCount() const;
    // The bytes kept aside, oldest first.
    [[nodiscard]] std::vector<QByteArray> keptAside() const;

private:
    mutable std::mutex mutex_;
    std::optional<QByteArray> bytes_;
    std::optional<QString> writeFailure_;
    int writes_ = 0;
    std::vector<QByteArray> keptAside_;
};

}  // namespace tb
