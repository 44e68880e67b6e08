// A table from key text to a value, looked up by the text itself (a string_view finds an entry
// without building a string): two different keys never share an entry, whatever their hashes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Corvantis::Util {

struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

template <class Value>
using TextKeyMap = std::unordered_map<std::string, Value, TextKeyHash, std::equal_to<>>;

}  // namespace Corvantis::Util
