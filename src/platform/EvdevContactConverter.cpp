/*
 * Keeps a table of per-slot contact state that feed updates from absolute multitouch events and,
 * at each SYN_REPORT, turns into a ContactFrame through makeFrame. applyAbs writes into whichever
 * slot the last slot event selected, so a device names the slot before sending its values. setSlot
 * and setCurrentSlot seed that table from outside the event stream. A SYN_DROPPED starts a
 * discarding mode that ignores absolute events and suppresses the next report.
 */
#include "platform/EvdevContactConverter.h"

#include <algorithm>

namespace tb {
namespace {

constexpr std::int32_t kTouchingState = 4;

// Maps a raw value to 0…1 across the axis range and clamps values outside it. With minimum 0 and
// maximum 1000, 250 gives 0.25 and 1200 gives 1. An empty or inverted range gives 0 instead of
// dividing by a zero or negative span.
float normalized(std::int32_t value, const EvdevAxis& axis) {
    const double span = static_cast<double>(axis.maximum) - axis.minimum;
    if (span <= 0) {
        return 0;
    }
    return static_cast<float>(std::clamp((static_cast<double>(value) - axis.minimum) / span, 0.0, 1.0));
}

// Gives the distance from the axis minimum in millimetres: with minimum 0 and resolution 10, the
// value 250 gives 25. With no resolution the raw value passes through unchanged.
float millimetres(std::int32_t value, const EvdevAxis& axis) {
    return axis.resolution > 0 ? static_cast<float>((static_cast<double>(value) - axis.minimum) / axis.resolution)
                               : static_cast<float>(value);
}

}  // namespace

EvdevContactConverter::EvdevContactConverter(Axes axes)
    : axes_(axes), slots_(static_cast<std::size_t>(std::clamp(axes.slotCount, 1, 64))) {}

void EvdevContactConverter::setSlot(int slot, std::int32_t trackingId, std::int32_t x, std::int32_t y) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) {
        return;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.trackingId = trackingId;
    s.x = x;
    s.y = y;
}

// Not range-checked here; applyAbs ignores values while the current slot is out of range.
void EvdevContactConverter::setCurrentSlot(int slot) {
    currentSlot_ = slot;
}

std::optional<ContactFrame> EvdevContactConverter::feed(const EvdevEvent& event) {
    using namespace evdev_codes;
    if (event.type == kEvSyn) {
        if (event.code == kSynDropped) {
            // Every contact counts as lifted, because the events that would have moved or ended it
            // were lost.
            discarding_ = true;
            for (Slot& slot : slots_) {
                slot.trackingId = -1;
            }
            return std::nullopt;
        }
        if (event.code == kSynReport) {
            if (discarding_) {
                // This report closes the incomplete packet after the drop, so no frame is built
                // from it; the report after it is the first one emitted.
                discarding_ = false;
                return std::nullopt;
            }
            return makeFrame(event.time());
        }
        return std::nullopt;
    }
    // Only absolute events carry contact data. Key events and other types are ignored, and so are
    // absolute events while discarding.
    if (!discarding_ && event.type == kEvAbs) {
        applyAbs(event.code, event.value);
    }
    return std::nullopt;
}

void EvdevContactConverter::applyAbs(std::uint16_t code, std::int32_t value) {
    using namespace evdev_codes;
    if (code == kAbsMtSlot) {
        currentSlot_ = value;
        return;
    }
    if (currentSlot_ < 0 || static_cast<std::size_t>(currentSlot_) >= slots_.size()) {
        return;  // a slot beyond what the device announced: nothing to keep it in
    }
    Slot& slot = slots_[static_cast<std::size_t>(currentSlot_)];
    switch (code) {
        case kAbsMtTrackingId:
            // Any negative tracking id ends the contact and is stored as -1, so makeFrame skips
            // the slot.
            slot.trackingId = value < 0 ? -1 : value;
            break;
        case kAbsMtPositionX:
            slot.x = value;
            break;
        case kAbsMtPositionY:
            slot.y = value;
            break;
        case kAbsMtPressure:
            slot.pressure = value;
            break;
        case kAbsMtTouchMajor:
            slot.touchMajor = value;
            break;
        case kAbsMtTouchMinor:
            slot.touchMinor = value;
            break;
        case kAbsMtOrientation:
            slot.orientation = value;
            break;
        default:
            break;
    }
}

ContactFrame EvdevContactConverter::makeFrame(double timestamp) {
    ContactFrame frame;
    frame.timestamp = timestamp;
    // Pre-incremented, so the first frame is numbered 1 and framesEmitted equals the number of
    // frames returned.
    frame.frame = ++frameNumber_;
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        const Slot& slot = slots_[index];
        // Only slots with a live tracking id become touches. A report with every slot lifted still
        // yields a frame, with no touches.
        if (slot.trackingId < 0) {
            continue;
        }
        MTTouch touch;
        touch.frame = frame.frame;
        touch.timestamp = timestamp;
        touch.identifier = slot.trackingId;
        touch.state = kTouchingState;
        touch.fingerID = static_cast<std::int32_t>(index);
        touch.normalizedX = normalized(slot.x, axes_.x);
        // Evdev y grows downwards, so it is flipped: with a range of 0…1000, y 250 gives 0.75.
        touch.normalizedY = 1.0f - normalized(slot.y, axes_.y);
        touch.size = axes_.pressure.maximum > axes_.pressure.minimum ? normalized(slot.pressure, axes_.pressure) : 0;
        touch.angle = static_cast<float>(slot.orientation);
        touch.majorAxis = static_cast<float>(slot.touchMajor);
        touch.minorAxis = static_cast<float>(slot.touchMinor);
        touch.absoluteX = millimetres(slot.x, axes_.x);
        touch.absoluteY = millimetres(slot.y, axes_.y);
        touch.zDensity = static_cast<float>(slot.pressure);
        frame.touches.push_back(touch);
    }
    return frame;
}

}  // namespace tb
