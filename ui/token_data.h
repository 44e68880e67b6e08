// One naming token of generated view classes: a field prefix and the widget class it stands for.
#pragma once

#include <string>

namespace Corvantis::UIv2 {

/// A token such as "BTN_" mapped to the class of the widget it names and that class's
/// namespace. All fields start empty.
class TokenData {
 public:
  std::string Key;
  std::string ClassName;
  std::string Namespace;
};

}  // namespace Corvantis::UIv2
