// Editor icons for scene objects (coloured labels and shapes). They exist only in the editor:
// in the game every call does nothing.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Object;
}  // namespace engine

namespace Corvantis::Util {

class SelectIconUtil {
 public:
  SelectIconUtil() = delete;

  enum class LabelIcon { Gray, Blue, Teal, Green, Yellow, Orange, Red, Purple };
  enum class Icon {
    CircleGray, CircleBlue, CircleTeal, CircleGreen, CircleYellow, CircleOrange, CircleRed,
    CirclePurple,
    DiamondGray, DiamondBlue, DiamondTeal, DiamondGreen, DiamondYellow, DiamondOrange,
    DiamondRed, DiamondPurple
  };

  /// "sv_label_{n}" with the label's number.
  [[nodiscard]] static std::string IconName(LabelIcon labelIcon);
  /// "sv_icon_dot{n}_pix16_gizmo" with the icon's number.
  [[nodiscard]] static std::string IconName(Icon shapeIcon);

  static void SetIcon(engine::GameObject* gameObject, LabelIcon labelIcon);
  static void SetIcon(engine::GameObject* gameObject, Icon shapeIcon);
  static void RemoveIcon(engine::GameObject* gameObject);
  static void SetIconForObject(engine::Object* obj, std::string_view icon);

 private:
  static void SetIcon(engine::GameObject* gameObject, const std::string& contentName);
};

}  // namespace Corvantis::Util
