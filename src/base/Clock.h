#pragma once

#include "base/Time.h"

#include <QDateTime>

namespace tb {

// Monotonic media time for measuring intervals, and the wall-clock date for what is stored.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual MediaTime mediaTime() const = 0;
    [[nodiscard]] virtual QDateTime now() const = 0;
};

}  // namespace tb
