#pragma once

#include "platform/MTTouch.h"

#include <cstdint>
#include <vector>

namespace tb {

// One contact frame as the touch sources deliver it.
struct ContactFrame {
    double timestamp = 0;
    std::int32_t frame = 0;
    std::vector<MTTouch> touches;
};

}  // namespace tb
