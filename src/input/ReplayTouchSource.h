#pragma once

#include "input/ContactFrameFile.h"
#include "platform/TouchSource.h"

namespace tb {

// A touch source fed by hand: recorded frames for the command-line replay, benchmarks and
// tests. deliver() hands a frame to the receiver on the caller's thread, as a device thread
// would, but only while the source is started.
class ReplayTouchSource : public TouchSource {
public:
    bool start() override {
        ++startCount_;
        running_ = startResult_;
        return startResult_;
    }
    void stop() override { running_ = false; }
    void setOnTouchUpdate(TouchUpdate handler) override { handler_ = std::move(handler); }

    void deliver(const ContactFrame& frame) const {
        if (running_ && handler_) {
            handler_(frame.touches, frame.timestamp, frame.frame);
        }
    }

    // What start() answers (true unless set otherwise); a refused start leaves it stopped.
    void setStartResult(bool result) { startResult_ = result; }
    [[nodiscard]] bool isRunning() const { return running_; }
    [[nodiscard]] int startCount() const { return startCount_; }

private:
    TouchUpdate handler_;
    bool running_ = false;
    bool startResult_ = true;
    int startCount_ = 0;
};

}  // namespace tb
