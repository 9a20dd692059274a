#pragma once

#include <cstdint>

namespace tb {

// One input event as the kernel's evdev interface reports it, in our own terms so the contact
// logic stays free of device headers. The numbers are the kernel's stable input ABI.
struct EvdevEvent {
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;

    [[nodiscard]] double time() const { return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6; }
};

namespace evdev_codes {
inline constexpr std::uint16_t kEvSyn = 0x00;
inline constexpr std::uint16_t kEvKey = 0x01;
inline constexpr std::uint16_t kEvAbs = 0x03;
inline constexpr std::uint16_t kSynReport = 0;
inline constexpr std::uint16_t kSynDropped = 3;
inline constexpr std::uint16_t kAbsMtSlot = 0x2f;
inline constexpr std::uint16_t kAbsMtTouchMajor = 0x30;
inline constexpr std::uint16_t kAbsMtTouchMinor = 0x31;
inline constexpr std::uint16_t kAbsMtOrientation = 0x34;
inline constexpr std::uint16_t kAbsMtPositionX = 0x35;
inline constexpr std::uint16_t kAbsMtPositionY = 0x36;
inline constexpr std::uint16_t kAbsMtTrackingId = 0x39;
inline constexpr std::uint16_t kAbsMtPressure = 0x3a;
}  // namespace evdev_codes

// The range of one absolute axis.
struct EvdevAxis {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t resolution = 0;  // units per millimetre, 0 when unknown
};

}  // namespace tb
