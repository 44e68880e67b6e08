// ObjectUtil: cloning with placement and layer changes.
#include "util/object_util.h"

#include "engine/transform.h"

namespace Corvantis::Util {

// Creates placed clones of templates and relabels the layer of object trees. Instantiate rejects a
// null template before dereferencing it, then leaves creation and placement to Clone, which
// reports failure only through a null result, so the error message is logged by its caller.
engine::GameObject* ObjectUtil::Instantiate(const engine::TemplateRef& prefab,
                                            engine::Transform* parent, engine::Vector3 pos,
                                            engine::Vector3 scale, engine::Quaternion rot) {
  if (prefab == nullptr) {
    engine::Debug::LogError("[ObjectUtil.Instantiate] 프리팹을 찾을 수 없습니다.");
    return nullptr;
  }
  engine::GameObject* clone = Clone(*prefab, parent, pos, scale, rot);
  if (clone == nullptr) {
    engine::Debug::LogError("[ObjectUtil.Instantiate] 오브젝트 생성에 실패했습니다.");
  }
  return clone;
}

engine::GameObject* ObjectUtil::Clone(const engine::Template& prefab, engine::Transform* parent,
                                      engine::Vector3 pos, engine::Vector3 scale,
                                      engine::Quaternion rot) {
  engine::GameObject* clone = prefab.Instantiate(nullptr);
  if (clone == nullptr) return nullptr;
  engine::Transform* transform = clone->GetTransform();
  if (parent != nullptr) transform->SetParent(parent, true);
  // Set after attaching because these values are relative to the parent; they replace the local
  // placement that keeping the world position produced.
  transform->SetLocalPosition(pos);
  transform->SetLocalScale(scale);
  transform->SetLocalRotation(rot);
  return clone;
}

void ObjectUtil::LogTyped(std::string_view message, std::string_view typeName) {
  engine::Debug::LogError(std::string(message).append(typeName));
}

void ObjectUtil::ChangeLayerWithAllChilds(engine::GameObject* go, int layer) {
  // Ends quietly on null. Each recursive call sets its own object's layer before visiting the
  // children, so inactive or nested levels need no separate handling here.
  if (go == nullptr) return;
  go->SetLayer(layer);
  const engine::Transform* transform = go->GetTransform();
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    ChangeLayerWithAllChilds(transform->GetChild(i)->GetGameObject(), layer);
  }
}

}  // namespace Corvantis::Util
