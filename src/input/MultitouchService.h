#pragma once

#include "platform/TouchSource.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

// The binding to the system's private multitouch framework, loaded at run time by path. It
// lists the devices, registers a contact-frame callback on each and starts them, and turns
// every raw frame into MTTouch values for its one owner. It holds no gesture logic.
//
// Frames arrive on the framework's own thread and are handed on from there, synchronously.
// When the framework lacks the callback flavour with a context pointer, frames reach the
// service through one process-wide receiver slot: only the service started last receives
// them, and stopping any service empties the slot. Create it with create() so that slot can
// hold it weakly.
class MultitouchService : public TouchSource, public std::enable_shared_from_this<MultitouchService> {
public:
    using StatusHandler = std::function<void(const QString&)>;
    using LineSink = std::function<void(const QString&)>;

    // Where the framework lives, in the order they are tried.
    [[nodiscard]] static std::vector<std::string> defaultFrameworkPaths();

    // `dumpSink` receives the raw-dump lines (standard output when empty).
    [[nodiscard]] static std::shared_ptr<MultitouchService> create(
        StatusHandler statusHandler, std::vector<std::string> frameworkPaths = defaultFrameworkPaths(),
        LineSink dumpSink = {});

    MultitouchService(const MultitouchService&) = delete;
    MultitouchService& operator=(const MultitouchService&) = delete;
    ~MultitouchService() override;

    [[nodiscard]] bool start() override;
    void stop() override;
    void setOnTouchUpdate(TouchUpdate handler) override { onTouchUpdate_ = std::move(handler); }

    [[nodiscard]] bool isLoaded() const { return frameworkHandle_ != nullptr; }
    [[nodiscard]] bool usingRefcon() const { return usingRefcon_; }
    [[nodiscard]] std::size_t deviceCount() const { return devices_.size(); }
    [[nodiscard]] int rawDumpCount() const { return rawDumpCount_.load(); }

    // Whether the process-wide receiver slot currently holds a service.
    [[nodiscard]] static bool hasNoRefconReceiver();

private:
    MultitouchService(StatusHandler statusHandler, std::vector<std::string> frameworkPaths, LineSink dumpSink);

    using Device = void*;
    using RefconCallback = void (*)(Device, const void*, std::int32_t, double, std::int32_t, void*);
    using PlainCallback = void (*)(Device, const void*, std::int32_t, double, std::int32_t);
    using CreateListFn = void* (*)();
    using StartFn = void (*)(Device, std::int32_t);
    using StopFn = void (*)(Device);
    using RegisterRefconFn = void (*)(Device, RefconCallback, void*);
    using UnregisterRefconFn = void (*)(Device, RefconCallback);
    using RegisterPlainFn = void (*)(Device, PlainCallback);
    using UnregisterPlainFn = void (*)(Device, PlainCallback);

    static void refconCallback(Device device, const void* touches, std::int32_t count, double timestamp,
                               std::int32_t frame, void* refcon);
    static void plainCallback(Device device, const void* touches, std::int32_t count, double timestamp,
                              std::int32_t frame);

    void closeFramework();
    void deliver(const void* touches, std::int32_t count, double timestamp, std::int32_t frame);
    void status(const QString& line) const;

    TouchUpdate onTouchUpdate_;
    StatusHandler statusHandler_;
    std::vector<std::string> frameworkPaths_;
    LineSink dumpSink_;
    void* frameworkHandle_ = nullptr;
    RegisterRefconFn fnRegisterWithRefcon_ = nullptr;
    UnregisterRefconFn fnUnregisterWithRefcon_ = nullptr;
    RegisterPlainFn fnRegisterNoRefcon_ = nullptr;
    UnregisterPlainFn fnUnregisterNoRefcon_ = nullptr;
    StartFn fnStart_ = nullptr;
    StopFn fnStop_ = nullptr;
    std::vector<Device> devices_;
    bool usingRefcon_ = false;
    std::atomic<int> rawDumpCount_{0};
};

}  // namespace tb
