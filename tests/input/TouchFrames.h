#pragma once

#include "input/ContactFrameFile.h"

#include <cmath>
#include <vector>

namespace tb::test {

// A contact at a normalized pad position, touching unless told otherwise.
inline MTTouch contact(double x, double y, std::int32_t state = 4) {
    MTTouch touch;
    touch.normalizedX = static_cast<float>(x);
    touch.normalizedY = static_cast<float>(y);
    touch.state = state;
    return touch;
}

// `count` fingers evenly on a circle of `radius` around (cx, cy): the spread grows with the radius.
inline std::vector<MTTouch> hand(int count, double radius, double cx = 0.5, double cy = 0.5) {
    std::vector<MTTouch> touches;
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * M_PI * i / count;
        touches.push_back(contact(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    return touches;
}

inline ContactFrame frameOf(std::vector<MTTouch> touches, double timestamp, std::int32_t number) {
    return {timestamp, number, std::move(touches)};
}

}  // namespace tb::test
