// Names of the 32 object layers: the built-in ones and any the project defines, so that code
// can set a GameObject's layer by name.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The process-wide table of layer names. Layers are the numbers 0 to 31 that
/// GameObject::SetLayer takes. The built-in names are fixed: "Default" = 0, "TransparentFX" = 1,
/// "Ignore Raycast" = 2, "Water" = 4, "UI" = 5; every other layer may be given a name.
/// Main thread only.
class LayerNames {
 public:
  LayerNames() = delete;

  static constexpr int LAYER_COUNT = 32;

  /// The lowest layer named `name` (exact, case-sensitive match); -1 when no layer has it.
  [[nodiscard]] static int NameToLayer(std::string_view name);
  /// The layer's name; empty for an unnamed layer or a number outside 0 to 31.
  [[nodiscard]] static std::string LayerToName(int layer);
  /// Names a layer that is not built in; an empty name makes it unnamed again. A built-in
  /// layer or a number outside 0 to 31 is refused with a logged error and false.
  static bool SetLayerName(int layer, std::string name);
  /// Whether `layer` carries one of the fixed built-in names.
  [[nodiscard]] static bool IsBuiltIn(int layer);
  /// Forgets every name that SetLayerName gave; the built-in names stay.
  static void ClearUserLayerNames();
};

}  // namespace engine
