#pragma once

#include <cstdint>

namespace tb {

// One trackpad contact as a contact frame delivers it. The detectors read `state` (2, 3 and 4
// mean the finger is on the pad) and the normalized position; the other fields are carried
// through unchanged.
struct MTTouch {
    std::int32_t frame = 0;
    double timestamp = 0;
    std::int32_t identifier = 0;
    std::int32_t state = 0;
    std::int32_t fingerID = 0;
    std::int32_t handID = 0;
    float normalizedX = 0;
    float normalizedY = 0;
    float velocityX = 0;
    float velocityY = 0;
    float size = 0;
    float angle = 0;
    float majorAxis = 0;
    float minorAxis = 0;
    float absoluteX = 0;
    float absoluteY = 0;
    float zDensity = 0;

    friend bool operator==(const MTTouch&, const MTTouch&) = default;
};

// True for the contact states that count as a finger on the pad.
[[nodiscard]] inline bool isActiveTouchState(std::int32_t state) {
    return state >= 2 && state <= 4;
}

}  // namespace tb
