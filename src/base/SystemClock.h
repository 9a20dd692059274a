#pragma once

#include "base/Clock.h"

namespace tb {

// The real clock: steady time for intervals, the system's UTC date for what is stored.
class SystemClock : public Clock {
public:
    MediaTime mediaTime() const override;
    QDateTime now() const override;
};

}  // namespace tb
