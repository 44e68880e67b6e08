// Random values of an enumeration, optionally avoiding some of them.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/random.h"
#include "util/enum_values.h"
#include "engine/type_name.h"

namespace Corvantis::Util {

class EnumUtil {
 public:
  EnumUtil() = delete;

  /// How many draws the ignoring forms make before giving up.
  static constexpr int MAX_DRAWS = 20;

  /// One of T's declared values, chosen uniformly. A type without values: the error
  /// "[EnumUtil.GetRandomValue] 해당 enum 은 값이 하나도 없습니다. enum: T" and T{}.
  template <class T>
  [[nodiscard]] static T GetRandomValue() {
    constexpr auto& values = ENUM_VALUES<T>;
    if constexpr (values.empty()) {
      LogNoValue(engine::TypeName<T>());
      return T{};
    } else {
      const int pick = engine::Random::Range(0, static_cast<int>(values.size()));
      return values[static_cast<std::size_t>(pick)];
    }
  }

  /// Up to MAX_DRAWS draws; the first one that differs from ignoreValue is returned. After as
  /// many equal draws: the same error and T{}.
  template <class T>
  [[nodiscard]] static T GetRandomValueWithIgnoreValue(T ignoreValue) {
    return GetRandomValueWithIgnoreValues<T>(std::span<const T>(&ignoreValue, 1));
  }

  /// The same with a list of values to avoid.
  template <class T>
  [[nodiscard]] static T GetRandomValueWithIgnoreValues(std::span<const T> ignoreValues) {
    if constexpr (!ENUM_VALUES<T>.empty()) {
      for (int draw = 0; draw < MAX_DRAWS; ++draw) {
        const T value = GetRandomValue<T>();
        if (std::find(ignoreValues.begin(), ignoreValues.end(), value) == ignoreValues.end()) {
          return value;
        }
      }
    }
    LogNoValue(engine::TypeName<T>());
    return T{};
  }
  template <class T>
  [[nodiscard]] static T GetRandomValueWithIgnoreValues(std::initializer_list<T> ignoreValues) {
    return GetRandomValueWithIgnoreValues<T>(
        std::span<const T>(ignoreValues.begin(), ignoreValues.size()));
  }

 private:
  static void LogNoValue(std::string_view typeName) {
    engine::Debug::LogError(
        std::string("[EnumUtil.GetRandomValue] 해당 enum 은 값이 하나도 없습니다. enum: ")
            .append(typeName));
  }
};

}  // namespace Corvantis::Util
