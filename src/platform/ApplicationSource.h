#pragma once

#include "platform/DiscoveredApp.h"

#include <vector>

namespace tb {

// Where the layout store learns which applications are installed. Implementations only read
// the file system, keep no state between scans and may run on any thread.
class ApplicationSource {
public:
    virtual ~ApplicationSource() = default;

    // One entry per identifier, in no particular order. Unreadable places are skipped.
    [[nodiscard]] virtual std::vector<DiscoveredApp> scanApplications() const = 0;
};

// A source that finds nothing, for tests and dry runs.
class EmptyApplicationSource final : public ApplicationSource {
public:
    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const override { return {}; }
};

// A source that returns a fixed list, for tests.
class FixedApplicationSource final : public ApplicationSource {
public:
    explicit FixedApplicationSource(std::vector<DiscoveredApp> apps = {}) : apps_(std::move(apps)) {}
    void setApps(std::vector<DiscoveredApp> apps) { apps_ = std::move(apps); }
    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const override { return apps_; }

private:
    std::vector<DiscoveredApp> apps_;
};

}  // namespace tb
