// SelectIconUtil: icon names; the game build has no editor to hand them to.
#include "util/select_icon_util.h"

#include <fmt/format.h>

namespace Corvantis::Util {

std::string SelectIconUtil::IconName(LabelIcon labelIcon) {
  return fmt::format("sv_label_{0}", static_cast<int>(labelIcon));
}

std::string SelectIconUtil::IconName(Icon shapeIcon) {
  return fmt::format("sv_icon_dot{0}_pix16_gizmo", static_cast<int>(shapeIcon));
}

void SelectIconUtil::SetIcon(engine::GameObject* gameObject, LabelIcon labelIcon) {
  SetIcon(gameObject, IconName(labelIcon));
}

void SelectIconUtil::SetIcon(engine::GameObject* gameObject, Icon shapeIcon) {
  SetIcon(gameObject, IconName(shapeIcon));
}

// Editor-only: the running game has no icon table to change.
void SelectIconUtil::SetIcon(engine::GameObject* gameObject, const std::string& contentName) {
  (void)gameObject;
  (void)contentName;
}

void SelectIconUtil::RemoveIcon(engine::GameObject* gameObject) { (void)gameObject; }

void SelectIconUtil::SetIconForObject(engine::Object* obj, std::string_view icon) {
  (void)obj;
  (void)icon;
}

}  // namespace Corvantis::Util
