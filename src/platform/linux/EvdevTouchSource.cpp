/*
 * Reads multitouch touchpads through libevdev on a thread of its own. start() opens either the
 * given paths or every /dev/input/event* node in name order. It keeps only devices with slots and
 * X/Y positions that lack INPUT_PROP_DIRECT, and seeds one EvdevContactConverter per device with
 * its axis ranges and current slot contents. It then makes a wake pipe and spawns readLoop, which
 * polls the pipe and every device and feeds events to the converters. The loop passes each
 * finished frame to the handler on that thread. stop() wakes and joins the thread before closing
 * the pipe and freeing the devices.
 */
#include "platform/linux/EvdevTouchSource.h"

#include "platform/EvdevContactConverter.h"

#include <QDir>

#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tb {

// Owns one opened device; either member may still be unset when setup stopped early, and the
// destructor skips whatever is unset.
struct EvdevTouchSource::Device {
    int fd = -1;
    libevdev* evdev = nullptr;
    std::unique_ptr<EvdevContactConverter> converter;

    ~Device() {
        if (evdev != nullptr) {
            libevdev_free(evdev);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
};

namespace {

// An axis the device lacks, such as ABS_MT_PRESSURE on a pad without pressure, yields a default
// EvdevAxis.
EvdevAxis axisOf(const libevdev* evdev, unsigned int code) {
    const input_absinfo* info = libevdev_get_abs_info(evdev, code);
    if (info == nullptr) {
        return {};
    }
    return {info->minimum, info->maximum, info->resolution};
}

// The kernel's seconds and microseconds are widened to 64 bits, and type, code and value are
// copied as they are.
EvdevEvent ourEvent(const input_event& event) {
    return {static_cast<std::int64_t>(event.input_event_sec), static_cast<std::int64_t>(event.input_event_usec),
            event.type, event.code, event.value};
}

}  // namespace

EvdevTouchSource::EvdevTouchSource(StatusHandler statusHandler, QStringList devicePaths)
    : statusHandler_(std::move(statusHandler)), devicePaths_(std::move(devicePaths)) {}

EvdevTouchSource::~EvdevTouchSource() {
    stop();
}

void EvdevTouchSource::status(const QString& line) const {
    if (statusHandler_) {
        statusHandler_(line);
    }
}

// Calling start() while it is already running does nothing and reports success.
bool EvdevTouchSource::start() {
    if (running_) {
        return true;
    }
    QStringList paths = devicePaths_;
    if (paths.isEmpty()) {
        const QDir input(QStringLiteral("/dev/input"));
        // QDir::System is what lists character device nodes; only such entries are taken.
        for (const QString& name : input.entryList({QStringLiteral("event*")}, QDir::System, QDir::Name)) {
            paths << input.filePath(name);
        }
    }
    QStringList refused;
    for (const QString& path : paths) {
        auto device = std::make_unique<Device>();
        // Non-blocking, so libevdev_next_event returns -EAGAIN once the queue is drained instead
        // of stalling the reader thread.
        device->fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (device->fd < 0) {
            // Only permission failures are remembered, so the status line can name those files;
            // other open failures are skipped silently.
            if (errno == EACCES || errno == EPERM) {
                refused << path;
            }
            continue;
        }
        if (libevdev_new_from_fd(device->fd, &device->evdev) != 0) {
            continue;
        }
        const bool slotted = libevdev_has_event_code(device->evdev, EV_ABS, ABS_MT_SLOT) &&
                             libevdev_has_event_code(device->evdev, EV_ABS, ABS_MT_POSITION_X) &&
                             libevdev_has_event_code(device->evdev, EV_ABS, ABS_MT_POSITION_Y);
        // Touchscreens carry INPUT_PROP_DIRECT; only indirect devices count as touchpads.
        const bool touchpad = !libevdev_has_property(device->evdev, INPUT_PROP_DIRECT);
        if (!slotted || !touchpad) {
            continue;
        }
        EvdevContactConverter::Axes axes;
        axes.x = axisOf(device->evdev, ABS_MT_POSITION_X);
        axes.y = axisOf(device->evdev, ABS_MT_POSITION_Y);
        axes.pressure = axisOf(device->evdev, ABS_MT_PRESSURE);
        axes.touchMajor = axisOf(device->evdev, ABS_MT_TOUCH_MAJOR);
        axes.slotCount = libevdev_get_num_slots(device->evdev);
        device->converter = std::make_unique<EvdevContactConverter>(axes);
        // Take over the contacts already on the pad.
        for (int slot = 0; slot < axes.slotCount; ++slot) {
            // With 5 slots, slots 0 to 4 are seeded with their tracking id and position, so
            // contacts that were down before start are known.
            device->converter->setSlot(slot, libevdev_get_slot_value(device->evdev, slot, ABS_MT_TRACKING_ID),
                                       libevdev_get_slot_value(device->evdev, slot, ABS_MT_POSITION_X),
                                       libevdev_get_slot_value(device->evdev, slot, ABS_MT_POSITION_Y));
        }
        // Later events without an ABS_MT_SLOT apply to this slot.
        device->converter->setCurrentSlot(libevdev_get_current_slot(device->evdev));
        devices_.push_back(std::move(device));
    }
    // Refused paths are reported only when no device at all could be used.
    if (devices_.empty()) {
        status(refused.isEmpty()
                   ? QStringLiteral("❌ No multitouch devices found")
                   : QStringLiteral("❌ No permission to read %1").arg(refused.join(QStringLiteral(", "))));
        return false;
    }
    // On failure the devices are dropped, so deviceCount() is 0 and running_ stays false.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        devices_.clear();
        status(
            QStringLiteral("❌ Cannot create the reader's wake pipe: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    // Set before the thread starts, so readLoop's first check of running_ passes.
    running_ = true;
    reader_ = std::thread([this] { readLoop(); });
    status(QStringLiteral("✅ Started %1 multitouch device(s)").arg(devices_.size()));
    return true;
}

// Does nothing when not running; the destructor relies on this.
void EvdevTouchSource::stop() {
    if (!running_) {
        return;
    }
    // Cleared before the wake byte is written, so the woken loop does not poll again; the write's
    // result is ignored.
    running_ = false;
    const char byte = 0;
    (void)!write(wakePipe_[1], &byte, 1);
    if (reader_.joinable()) {
        reader_.join();
    }
    // The pipe is closed only after the join, so the reader never polls a closed descriptor.
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    wakePipe_[0] = wakePipe_[1] = -1;
    // The devices are freed after the join because the reader uses them.
    devices_.clear();
}

void EvdevTouchSource::readLoop() {
    std::vector<pollfd> descriptors;
    // The wake pipe sits at index 0, so device i in devices_ is at index i + 1, as the loop below
    // assumes.
    descriptors.push_back({wakePipe_[0], POLLIN, 0});
    for (const auto& device : devices_) {
        descriptors.push_back({device->fd, POLLIN, 0});
    }
    while (running_) {
        // Blocks with no timeout; EINTR is retried, and any other poll error ends the thread while
        // running_ stays true.
        if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any activity on the wake pipe ends the thread.
        if (descriptors[0].revents != 0) {
            return;
        }
        for (std::size_t i = 1; i < descriptors.size(); ++i) {
            if (descriptors[i].revents & (POLLERR | POLLHUP)) {
                // poll ignores negative descriptors, so the slot stays in place and the index
                // mapping to devices_ holds.
                descriptors[i].fd = -1;  // the device went away: stop watching it
                continue;
            }
            if (!(descriptors[i].revents & POLLIN)) {
                continue;
            }
            Device& device = *devices_[i - 1];
            input_event event;
            unsigned int flags = LIBEVDEV_READ_FLAG_NORMAL;
            for (;;) {
                const int result = libevdev_next_event(device.evdev, flags, &event);
                // On SYNC the loop switches to sync mode and keeps reading; the SYN_DROPPED marker
                // itself is not fed to the converter.
                if (result == LIBEVDEV_READ_STATUS_SYNC) {
                    // Events were dropped: libevdev now replays the device's state as events.
                    flags = LIBEVDEV_READ_FLAG_SYNC;
                    if (event.type == EV_SYN && event.code == SYN_DROPPED) {
                        continue;
                    }
                } else if (result != LIBEVDEV_READ_STATUS_SUCCESS) {
                    // -EAGAIN in sync mode means the replay is done and normal reading resumes; in
                    // normal mode it means the device is drained.
                    if (result == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
                        flags = LIBEVDEV_READ_FLAG_NORMAL;
                        continue;
                    }
                    break;
                }
                // The converter yields a frame only when one is complete, and the handler runs on
                // the reader thread.
                if (auto frame = device.converter->feed(ourEvent(event)); frame && handler_) {
                    handler_(frame->touches, frame->timestamp, frame->frame);
                }
            }
        }
    }
}

}  // namespace tb
