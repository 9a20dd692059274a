#pragma once

#include "platform/DisplayList.h"

#include <memory>

namespace tb {

class X11Connection;

// The displays as the RandR extension's monitors (so a server that has only virtual monitors,
// like Xvfb with monitors set up, lists each of them), in root-window coordinates. A display's
// identifier is its monitor name's atom. Changes of screen size, outputs or monitors are
// announced.
class XRandrDisplayList : public DisplayList {
public:
    explicit XRandrDisplayList(X11Connection& connection);

    [[nodiscard]] std::optional<std::vector<DisplayInfo>> activeDisplays() override;
    [[nodiscard]] Subscription observeChanges(std::function<void()> observer) override;

private:
    X11Connection& connection_;
    int eventBase_ = -1;
};

}  // namespace tb
