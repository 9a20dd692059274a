/*
 * Keeps the layout bytes in memory behind one mutex, so the store's background saves and a test's
 * checks see a consistent state. A test can make writes fail, count the writes that succeeded and
 * inspect what was kept aside.
 */
#include "model/InMemoryLayoutPersistence.h"

namespace tb {

InMemoryLayoutPersistence::InMemoryLayoutPersistence(std::optional<QByteArray> initial) : bytes_(std::move(initial)) {}

std::optional<QByteArray> InMemoryLayoutPersistence::read() {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::optional<Error> InMemoryLayoutPersistence::write(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    // A failing write leaves the held bytes and the write count unchanged.
    if (writeFailure_)
        return Error{*writeFailure_};
    bytes_ = bytes;
    ++writes_;
    return std::nullopt;
}

std::optional<QString> InMemoryLayoutPersistence::keepAside(const QString& suffix) {
    std::lock_guard lock(mutex_);
    if (!bytes_)
        return std::nullopt;
    keptAside_.push_back(*bytes_);
    // Keeping aside clears the held bytes, so the next read returns nothing until a write
    // succeeds.
    bytes_.reset();
    return QStringLiteral("memory.%1").arg(suffix);
}

void InMemoryLayoutPersistence::setWriteFailure(std::optional<QString> message) {
    std::lock_guard lock(mutex_);
    writeFailure_ = std::move(message);
}

int InMemoryLayoutPersistence::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::vector<QByteArray> InMemoryLayoutPersistence::keptAside() const {
    std::lock_guard lock(mutex_);
    return keptAside_;
}

}  // namespace tb
