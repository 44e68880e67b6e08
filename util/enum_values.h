// The declared values of an enumeration, found at compile time: the compiler names a declared
// enumerator in a template's signature ("E::Blue") and an undeclared value as a cast ("(E)7").
// Values are probed from EnumRange<T>::MIN to MAX (−128 to 255 unless specialised).
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Corvantis::Util {

/// Specialise to widen or narrow the probed range of an enumeration.
template <class T>
struct EnumRange {
  static constexpr int MIN = std::is_signed_v<std::underlying_type_t<T>> ? -128 : 0;
  static constexpr int MAX =
      std::numeric_limits<std::underlying_type_t<T>>::max() < 255
          ? static_cast<int>(std::numeric_limits<std::underlying_type_t<T>>::max())
          : 255;
};

namespace detail {

template <auto V>
constexpr bool IsDeclaredEnumerator() {
  constexpr std::string_view name = __PRETTY_FUNCTION__;
  constexpr std::size_t at = name.find("V = ");
  static_assert(at != std::string_view::npos);
  // An undeclared value reads "(Type)5" or a bare number.
  constexpr char first = name[at + 4];
  return first != '(' && (first < '0' || first > '9') && first != '-';
}

template <class T, int MIN, int... I>
constexpr auto DeclaredValues(std::integer_sequence<int, I...>) {
  constexpr std::array<bool, sizeof...(I)> declared{
      IsDeclaredEnumerator<static_cast<T>(MIN + I)>()...};
  constexpr std::size_t count = [&] {
    std::size_t n = 0;
    for (bool d : declared) n += d ? 1u : 0u;
    return n;
  }();
  std::array<T, count> values{};
  std::size_t next = 0;
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (declared[i]) values[next++] = static_cast<T>(MIN + static_cast<int>(i));
  }
  return values;
}

}  // namespace detail

/// T's declared values in increasing order (aliases of one value appear once).
template <class T>
  requires std::is_enum_v<T>
inline constexpr auto ENUM_VALUES = detail::DeclaredValues<T, EnumRange<T>::MIN>(
    std::make_integer_sequence<int, EnumRange<T>::MAX - EnumRange<T>::MIN + 1>{});

}  // namespace Corvantis::Util
