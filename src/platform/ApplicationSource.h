#pragma once

#include "platform/DiscoveredApp.h"

#include <vector>

namespace tb {

// What one scan found: the applications to list, and those that are there but could not be read.
struct ApplicationScan {
    std::vector<DiscoveredApp> apps;
    std::vector<UnreadableApp> unreadable;
};

// Where the layout store learns which applications are installed. Implementations only read
// the file system, keep no state between scans and may run on any thread.
class ApplicationSource {
public:
    virtual ~ApplicationSource() = default;

    // One entry per identifier, in no particular order. Unreadable places are skipped.
    [[nodiscard]] virtual std::vector<DiscoveredApp> scanApplications() const = 0;

    // The applications together with the entries that exist but could not be read. A source that
    // cannot tell the two apart reports no unreadable entries.
    [[nodiscard]] virtual ApplicationScan scan() const { return {scanApplications(), {}}; }
};

// A source that finds nothing, for tests and dry runs.
class EmptyApplicationSource final : public ApplicationSource {
public:
    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const override { return {}; }
};

// A source that returns a fixed list, for tests.
class FixedApplicationSource final : public ApplicationSource {
public:
    explicit FixedApplicationSource(std::vector<DiscoveredApp> apps = {}, std::vector<UnreadableApp> unreadable = {})
        : apps_(std::move(apps)), unreadable_(std::move(unreadable)) {}
    void setApps(std::vector<DiscoveredApp> apps) { apps_ = std::move(apps); }
    void setUnreadable(std::vector<UnreadableApp> unreadable) { unreadable_ = std::move(unreadable); }
    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const override { return apps_; }
    [[nodiscard]] ApplicationScan scan() const override { return {apps_, unreadable_}; }

private:
    std::vector<DiscoveredApp> apps_;
    std::vector<UnreadableApp> unreadable_;
};

}  // namespace tb
