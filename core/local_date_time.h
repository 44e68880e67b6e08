// LocalDateTime: a wall-clock date and time in the machine's time zone, and its en-US general
// text form ("12/17/2026 6:42:43 PM") as the profile stores it, written without any locale.
#pragma once

#include <chrono>
#include <string>

namespace Corvantis::Core {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;

  /// The local wall-clock time of a point in time (localtime_r).
  [[nodiscard]] static LocalDateTime FromTimePoint(std::chrono::system_clock::time_point when);
  [[nodiscard]] static LocalDateTime Now() {
    return FromTimePoint(std::chrono::system_clock::now());
  }

  /// Month/day/year without leading zeros, the hour on a 12-hour clock without leading zero,
  /// minutes and seconds with two digits, then AM or PM: "1/5/2026 12:03:07 AM".
  [[nodiscard]] std::string ToEnUsGeneralString() const;

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

}  // namespace Corvantis::Core
