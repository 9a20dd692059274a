#pragma once

#include "platform/ContactFrame.h"
#include "platform/EvdevEvent.h"

#include <optional>
#include <vector>

namespace tb {

// Turns a multitouch touchpad's evdev events (the slotted protocol) into contact frames: at
// every SYN_REPORT one frame with each touching slot as a contact in state 4, positions
// normalized to the pad (x from the left, y from the bottom, both 0…1), the report's time as
// the timestamp and a running frame number. After SYN_DROPPED the events up to and including
// the next SYN_REPORT are discarded and every contact counts as lifted until its slot reports a
// new tracking id.
class EvdevContactConverter {
public:
    struct Axes {
        EvdevAxis x;
        EvdevAxis y;
        EvdevAxis pressure;
        EvdevAxis touchMajor;
        int slotCount = 16;
    };

    explicit EvdevContactConverter(Axes axes);

    // A frame when the event completes one.
    [[nodiscard]] std::optional<ContactFrame> feed(const EvdevEvent& event);

    // Puts a slot into a known state (after reading the device's current state).
    void setSlot(int slot, std::int32_t trackingId, std::int32_t x, std::int32_t y);
    void setCurrentSlot(int slot);

    [[nodiscard]] std::int32_t framesEmitted() const { return frameNumber_; }

private:
    struct Slot {
        std::int32_t trackingId = -1;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t pressure = 0;
        std::int32_t touchMajor = 0;
        std::int32_t touchMinor = 0;
        std::int32_t orientation = 0;
    };

    [[nodiscard]] ContactFrame makeFrame(double timestamp);
    void applyAbs(std::uint16_t code, std::int32_t value);

    Axes axes_;
    std::vector<Slot> slots_;
    int currentSlot_ = 0;
    bool discarding_ = false;
    std::int32_t frameNumber_ = 0;
};

}  // namespace tb
