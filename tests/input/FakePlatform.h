/*
 * Test doubles for the display list, pointer tap and accessibility permission. Each one answers
 * from public fields that a test sets and counts calls in public counters that a test reads. To
 * simulate the platform, a test calls the stored observer or handler directly.
 */
#pragma once

#include "platform/AccessibilityPermission.h"
#include "platform/DisplayList.h"
#include "platform/PointerTap.h"

namespace tb::test {

class FakeDisplays : public DisplayList {
public:
    std::optional<std::vector<DisplayInfo>> activeDisplays() override { return displays; }
    Subscription observeChanges(std::function<void()> observer) override {
        changed = std::move(observer);
        // The subscription's callback clears `changed`, so a test can tell whether the observer
        // was dropped.
        return Subscription([this] { changed = nullptr; });
    }
    std::optional<std::vector<DisplayInfo>> displays = std::vector<DisplayInfo>{};
    std::function<void()> changed;
};

class FakePointerTap : public PointerTap {
public:
    // Every attempt is counted, including failed ones. With failInstall set, the previous handler
    // stays in place.
    bool install(Handler h) override {
        ++installs;
        if (failInstall) {
            return false;
        }
        handler = std::move(h);
        return true;
    }
    void enable() override { ++enables; }
    void remove() override { handler = nullptr; }
    // "Installed" simply means a handler is held, so only remove() or a successful install changes
    // it.
    bool isInstalled() const override { return static_cast<bool>(handler); }
    // Calls the handler synchronously with the point, and does nothing while no handler is
    // installed.
    void move(double x, double y, PointerTapEvent::Type type = PointerTapEvent::Type::mouseMoved) const {
        if (handler) {
            handler({type, {x, y}});
        }
    }
    Handler handler;
    bool failInstall = false;
    int installs = 0;
    int enables = 0;
};

class FakeTrust : public AccessibilityPermission {
public:
    bool isTrusted(bool prompt) override {
        // Only calls that ask for a prompt are counted; the answer comes from `trusted` either
        // way.
        prompts += prompt ? 1 : 0;
        return trusted;
    }
    bool trusted = true;
    int prompts = 0;
};

}  // namespace tb::test
