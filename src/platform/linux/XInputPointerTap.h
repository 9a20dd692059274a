#pragma once

#include "platform/PointerTap.h"

#include "base/Subscription.h"

namespace tb {

class X11Connection;

// A listen-only pointer tap on X11: raw motion events of the X input extension on the root
// window, which arrive whatever window the pointer is over and never take events from anyone.
// Raw events carry no position, so each one is answered with a pointer query; the buttons held
// at that moment tell a drag from a move. The server never switches the tap off.
class XInputPointerTap : public PointerTap {
public:
    explicit XInputPointerTap(X11Connection& connection);
    ~XInputPointerTap() override;

    [[nodiscard]] bool install(Handler handler) override;
    void enable() override {}
    void remove() override;
    [[nodiscard]] bool isInstalled() const override { return static_cast<bool>(handler_); }

    // What one pointer query reports, as a tap event.
    [[nodiscard]] PointerTapEvent currentPointer() const;

private:
    void selectRawMotion(bool enabled);

    X11Connection& connection_;
    Handler handler_;
    Subscription listener_;
    int opcode_ = -1;
};

}  // namespace tb
