// The unqualified name of a type, for log messages ("Image", not "engine::Image"), taken from
// the compiler's own spelling of the template argument.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// In a namespace of its own: GCC spells types of the function's own namespace without their
// qualification, which would turn "Box<engine::Button>" into "Box<Button>".
namespace type_names {

/// TypeName<engine::Button>() is "Button"; template arguments are kept as written.
template <class T>
[[nodiscard]] constexpr std::string_view TypeName() {
  std::string_view name = __PRETTY_FUNCTION__;
  constexpr std::string_view KEY = "T = ";
  const std::size_t start = name.find(KEY);
  if (start == std::string_view::npos) return name;
  name.remove_prefix(start + KEY.size());
  const std::size_t end = name.find_first_of(";]");
  if (end != std::string_view::npos) name = name.substr(0, end);
  int depth = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace type_names

using type_names::TypeName;

}  // namespace engine
