// Local time through localtime_r (thread-safe, no locale) and the en-US text form by hand, so
// the stored times read the same on every machine whatever its language settings.
#include "core/local_date_time.h"

#include <fmt/format.h>

#include <ctime>

namespace Corvantis::Core {

LocalDateTime LocalDateTime::FromTimePoint(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string LocalDateTime::ToEnUsGeneralString() const {
  const int twelveHour = hour % 12 == 0 ? 12 : hour % 12;
  return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", month, day, year, twelveHour, minute, second,
                     hour < 12 ? "AM" : "PM");
}

}  // namespace Corvantis::Core
