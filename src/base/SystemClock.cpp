/*
 * Gives media time as steady-clock nanoseconds since its epoch, and the current UTC date.
 */
#include "base/SystemClock.h"

namespace tb {

MediaTime SystemClock::mediaTime() const {
    return std::chrono::duration_cast<MediaTime>(std::chrono::steady_clock::now().time_since_epoch());
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

}  // namespace tb
