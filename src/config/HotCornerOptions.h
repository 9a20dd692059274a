#pragma once

namespace tb {

// The screen corners that toggle the launcher, as a bit set over an int raw value. The empty
// set means hot corners are off. Unknown bits are kept as they are.
struct HotCornerOptions {
    enum Corner : int { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };

    int rawValue = 0;

    [[nodiscard]] bool contains(Corner corner) const { return (rawValue & corner) != 0; }
    [[nodiscard]] bool isEmpty() const { return rawValue == 0; }
    void insert(Corner corner) { rawValue |= corner; }
    void remove(Corner corner) { rawValue &= ~corner; }

    friend bool operator==(const HotCornerOptions&, const HotCornerOptions&) = default;
};

}  // namespace tb
