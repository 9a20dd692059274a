#pragma once

#include "base/Result.h"

#include <QString>

namespace tb {

// Why a launcher database could not be imported. The message is shown to the user as it is.
struct MigrationError {
    enum class Kind { openFailed, queryFailed };

    Kind kind = Kind::openFailed;
    QString message;

    [[nodiscard]] Error toError() const { return Error{message}; }
};

}  // namespace tb
