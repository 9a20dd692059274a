#pragma once

#include "platform/TouchSource.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tb {

// Contact frames from multitouch touchpads read through evdev (libevdev): every device under
// /dev/input that reports multitouch slots and is a pointer (not a touchscreen) is read on a
// thread of the source's own, its events turned into frames by EvdevContactConverter, and each
// frame handed to the receiver on that thread. Reading the devices needs permission to open
// them (usually membership of the "input" group).
class EvdevTouchSource : public TouchSource {
public:
    using StatusHandler = std::function<void(const QString&)>;

    // `devicePaths` empty: every /dev/input/event* device.
    explicit EvdevTouchSource(StatusHandler statusHandler = {}, QStringList devicePaths = {});
    ~EvdevTouchSource() override;

    [[nodiscard]] bool start() override;
    void stop() override;
    void setOnTouchUpdate(TouchUpdate handler) override { handler_ = std::move(handler); }

    [[nodiscard]] std::size_t deviceCount() const { return devices_.size(); }

private:
    struct Device;

    void readLoop();
    void status(const QString& line) const;

    StatusHandler statusHandler_;
    QStringList devicePaths_;
    TouchUpdate handler_;
    std::vector<std::unique_ptr<Device>> devices_;
    int wakePipe_[2] = {-1, -1};
    std::thread reader_;
    std::atomic<bool> running_{false};
};

}  // namespace tb
