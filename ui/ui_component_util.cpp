// Child lookup for views.
#include "ui/ui_component_util.h"

#include <string>

#include "engine/log.h"

namespace Corvantis::UIv2 {

// Looks a child up by path and words the lookup errors for the header's templates; a null
// Transform passed to FindComponent therefore logs twice, first here and then with the type and
// path.
engine::Transform* UIComponentUtil::FindChild(engine::Transform* self, std::string_view path) {
  if (self == nullptr) {
    engine::Debug::LogError("[UIv2.UIComponentUtil.FindChild] self 파라메터가 null 입니다.");
    return nullptr;
  }
  return self->Find(path);
}

void UIComponentUtil::LogComponentNotFound(std::string_view typeName, std::string_view path) {
  std::string message = "[UIv2.UIComponentUtil.FindComponent<";
  message += typeName;
  message += ">] 오브젝트를 찾지 못했습니다. path: ";
  message += path;
  engine::Debug::LogError(message);
}

}  // namespace Corvantis::UIv2
