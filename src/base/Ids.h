#pragma once

#include <QString>

namespace tb {

// A new random identifier in the canonical upper-case UUID text form
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
[[nodiscard]] QString newUuidString();

}  // namespace tb
