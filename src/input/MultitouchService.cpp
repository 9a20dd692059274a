/*
 * Binds the multitouch framework at run time: dlopen by path, then dlsym for the device,
 * start/stop, registration and CoreFoundation array symbols. start registers a contact-frame
 * callback on each listed device and starts it. Frames come back through refconCallback, whose
 * context is this service, or through plainCallback, which reads the weak process-wide slot; both
 * end in deliver. deliver converts the raw contacts with touch_record::decodeAll and calls
 * onTouchUpdate_ on the framework's thread. stop unregisters and stops every device, empties the
 * slot and closes the library.
 */
#include "input/MultitouchService.h"

#include "input/TouchRecord.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace tb {
namespace {

// The process-wide receiver of frames delivered without a context pointer. Set and cleared
// on the main thread, read on the framework's thread.
std::mutex receiverMutex;
// The slot is weak so it never keeps a service alive; plainCallback promotes it to a strong
// reference for the length of one delivery.
std::weak_ptr<MultitouchService> noRefconReceiver;

// The device list is a CoreFoundation array; its two accessors come from the framework's own
// dependencies (looked up through its handle, then process-wide).
using ArrayCountFn = long (*)(const void*);
using ArrayValueFn = const void* (*)(const void*, long);

// Tries the framework handle first, then every image already loaded in the process.
void* lookUp(void* handle, const char* name) {
    if (void* symbol = dlsym(handle, name)) {
        return symbol;
    }
    return dlsym(RTLD_DEFAULT, name);
}

// This is the default dump sink. The flush after each line makes dumps appear at once even when
// stdout is buffered.
void printToStandardOutput(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

std::vector<std::string> MultitouchService::defaultFrameworkPaths() {
    return {"/System/Library/PrivateFrameworks/MultitouchSupport.framework/MultitouchSupport",
            "/System/Library/PrivateFrameworks/MultitouchSupport.framework/Versions/A/MultitouchSupport"};
}

std::shared_ptr<MultitouchService> MultitouchService::create(StatusHandler statusHandler,
                                                             std::vector<std::string> frameworkPaths,
                                                             LineSink dumpSink) {
    return std::shared_ptr<MultitouchService>(
        new MultitouchService(std::move(statusHandler), std::move(frameworkPaths), std::move(dumpSink)));
}

// An empty sink is replaced here, so deliver can call dumpSink_ without checking it.
MultitouchService::MultitouchService(StatusHandler statusHandler, std::vector<std::string> frameworkPaths,
                                     LineSink dumpSink)
    : statusHandler_(std::move(statusHandler)),
      frameworkPaths_(std::move(frameworkPaths)),
      dumpSink_(dumpSink ? std::move(dumpSink) : LineSink(printToStandardOutput)) {}

// Stopping here unregisters the callbacks, so the framework no longer calls into a destroyed
// object.
MultitouchService::~MultitouchService() {
    stop();
}

bool MultitouchService::hasNoRefconReceiver() {
    std::lock_guard lock(receiverMutex);
    return !noRefconReceiver.expired();
}

void MultitouchService::status(const QString& line) const {
    if (statusHandler_) {
        statusHandler_(line);
    }
}

bool MultitouchService::start() {
    // start does nothing while a handle is held. Paths are tried in order; loaderError keeps the
    // last dlerror text, or "no framework path" when the list is empty.
    if (frameworkHandle_ != nullptr) {
        return true;
    }
    QString loaderError = QStringLiteral("no framework path");
    for (const std::string& path : frameworkPaths_) {
        frameworkHandle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (frameworkHandle_ != nullptr) {
            break;
        }
        const char* message = dlerror();
        loaderError = QString::fromLocal8Bit(message != nullptr ? message : "unknown error");
    }
    if (frameworkHandle_ == nullptr) {
        status(QStringLiteral("❌ dlopen failed: ") + loaderError);
        return false;
    }

    auto createList = reinterpret_cast<CreateListFn>(dlsym(frameworkHandle_, "MTDeviceCreateList"));
    auto startFn = reinterpret_cast<StartFn>(dlsym(frameworkHandle_, "MTDeviceStart"));
    auto stopFn = reinterpret_cast<StopFn>(dlsym(frameworkHandle_, "MTDeviceStop"));
    auto arrayCount = reinterpret_cast<ArrayCountFn>(lookUp(frameworkHandle_, "CFArrayGetCount"));
    auto arrayValue = reinterpret_cast<ArrayValueFn>(lookUp(frameworkHandle_, "CFArrayGetValueAtIndex"));
    // All five core symbols are required; if any is missing, the handle is closed and every cached
    // pointer is cleared.
    if (createList == nullptr || startFn == nullptr || stopFn == nullptr || arrayCount == nullptr ||
        arrayValue == nullptr) {
        closeFramework();
        status(QStringLiteral("❌ Core symbols not found"));
        return false;
    }
    fnStart_ = startFn;
    fnStop_ = stopFn;

    auto registerRefcon =
        reinterpret_cast<RegisterRefconFn>(dlsym(frameworkHandle_, "MTRegisterContactFrameCallbackWithRefcon"));
    auto unregister = dlsym(frameworkHandle_, "MTUnregisterContactFrameCallback");
    // The refcon flavour is preferred. The same unregister symbol is cast to whichever signature
    // matches the chosen register function.
    if (registerRefcon != nullptr && unregister != nullptr) {
        fnRegisterWithRefcon_ = registerRefcon;
        fnUnregisterWithRefcon_ = reinterpret_cast<UnregisterRefconFn>(unregister);
        usingRefcon_ = true;
        status(QStringLiteral("✅ Using MTRegisterContactFrameCallbackWithRefcon"));
    } else {
        auto registerPlain =
            reinterpret_cast<RegisterPlainFn>(dlsym(frameworkHandle_, "MTRegisterContactFrameCallback"));
        if (registerPlain == nullptr || unregister == nullptr) {
            closeFramework();
            status(QStringLiteral("❌ No register callback symbol found"));
            return false;
        }
        fnRegisterNoRefcon_ = registerPlain;
        fnUnregisterNoRefcon_ = reinterpret_cast<UnregisterPlainFn>(unregister);
        usingRefcon_ = false;
        status(QStringLiteral("⚠️ Falling back to MTRegisterContactFrameCallback (no refcon)"));
    }

    const void* list = createList();
    if (list == nullptr) {
        status(QStringLiteral("❌ MTDeviceCreateList returned nil"));
        return false;
    }
    // A zero or negative device count fails start, even though the list itself was returned.
    const long count = arrayCount(list);
    if (count <= 0) {
        status(QStringLiteral("❌ No multitouch devices found"));
        return false;
    }
    for (long i = 0; i < count; ++i) {
        Device device = const_cast<void*>(arrayValue(list, i));
        if (usingRefcon_) {
            fnRegisterWithRefcon_(device, &MultitouchService::refconCallback, this);
        } else {
            {
                std::lock_guard lock(receiverMutex);
                // This runs on every device iteration and overwrites any earlier service, so the
                // service started last owns the slot.
                noRefconReceiver = weak_from_this();
            }
            fnRegisterNoRefcon_(device, &MultitouchService::plainCallback);
        }
        fnStart_(device, 0);
        devices_.push_back(device);
    }
    status(QStringLiteral("✅ Started %1 multitouch device(s)").arg(devices_.size()));
    return true;
}

// usingRefcon_ picks the matching unregister function. The null checks let stop run harmlessly
// before start or after a failed start.
void MultitouchService::stop() {
    for (Device device : devices_) {
        if (usingRefcon_) {
            if (fnUnregisterWithRefcon_ != nullptr) {
                fnUnregisterWithRefcon_(device, &MultitouchService::refconCallback);
            }
        } else if (fnUnregisterNoRefcon_ != nullptr) {
            fnUnregisterNoRefcon_(device, &MultitouchService::plainCallback);
        }
        if (fnStop_ != nullptr) {
            fnStop_(device);
        }
    }
    devices_.clear();
    {
        std::lock_guard lock(receiverMutex);
        noRefconReceiver.reset();
    }
    closeFramework();
}

// Clearing every function pointer keeps a later stop from calling into an unloaded library.
void MultitouchService::closeFramework() {
    if (frameworkHandle_ != nullptr) {
        dlclose(frameworkHandle_);
    }
    frameworkHandle_ = nullptr;
    fnRegisterWithRefcon_ = nullptr;
    fnUnregisterWithRefcon_ = nullptr;
    fnRegisterNoRefcon_ = nullptr;
    fnUnregisterNoRefcon_ = nullptr;
    fnStart_ = nullptr;
    fnStop_ = nullptr;
}

void MultitouchService::refconCallback(Device, const void* touches, std::int32_t count, double timestamp,
                                       std::int32_t frame, void* refcon) {
    // A frame with no context pointer has no service to reach, so it is dropped.
    if (refcon == nullptr) {
        return;
    }
    static_cast<MultitouchService*>(refcon)->deliver(touches, count, timestamp, frame);
}

void MultitouchService::plainCallback(Device, const void* touches, std::int32_t count, double timestamp,
                                      std::int32_t frame) {
    // The mutex guards only the copy; delivery runs unlocked while the strong reference keeps the
    // receiver alive.
    std::shared_ptr<MultitouchService> receiver;
    {
        std::lock_guard lock(receiverMutex);
        receiver = noRefconReceiver.lock();
    }
    if (receiver) {
        receiver->deliver(touches, count, timestamp, frame);
    }
}

void MultitouchService::deliver(const void* touches, std::int32_t count, double timestamp, std::int32_t frame) {
    // When touches is null, the handler is still called, with an empty vector.
    std::vector<MTTouch> converted;
    if (touches != nullptr) {
        if (count >= 2) {
            // Claims a dump number atomically: while the count is at most 2, a thread tries to
            // bump it, and a failed exchange reloads dumpNumber. Winners of 0, 1 and 2 dump as
            // numbers 1, 2 and 3; once the count reaches 3 the loop ends without changing it. So
            // at most three frames are ever dumped, because stop does not reset the count.
            int dumpNumber = rawDumpCount_.load();
            while (dumpNumber <= 2 && !rawDumpCount_.compare_exchange_weak(dumpNumber, dumpNumber + 1)) {
            }
            if (dumpNumber <= 2) {
                for (const QString& line : touch_record::rawDump(touches, count, dumpNumber + 1, frame)) {
                    dumpSink_(line);
                }
            }
        }
        converted = touch_record::decodeAll(touches, count);
    }
    // The handler runs synchronously on the framework's callback thread.
    if (onTouchUpdate_) {
        onTouchUpdate_(converted, timestamp, frame);
    }
}

}  // namespace tb
