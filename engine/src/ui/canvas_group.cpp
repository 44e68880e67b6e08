// CanvasGroup: combining the groups of a subtree.
#include "engine/ui/canvas_group.h"

#include "engine/game_object.h"

namespace engine {

CanvasGroup::State CanvasGroup::Combine(const State& parent, const CanvasGroup* group) {
  if (group == nullptr || !group->IsActiveAndEnabled()) return parent;
  const State base = group->_ignoreParentGroups ? State{} : parent;
  return State{base.alpha * group->_alpha, base.blocksRaycasts && group->_blocksRaycasts,
               base.interactable && group->_interactable};
}

CanvasGroup::State CanvasGroup::Evaluate(const GameObject& object) {
  // Products and conjunctions do not depend on order, so walking up is enough; a group that
  // ignores its parents ends the walk.
  State state;
  for (const Transform* t = object.GetTransform(); t != nullptr; t = t->Parent()) {
    const auto* group = t->GetGameObject()->GetComponent<CanvasGroup>();
    if (group == nullptr || !group->IsActiveAndEnabled()) continue;
    state.alpha *= group->_alpha;
    state.blocksRaycasts = state.blocksRaycasts && group->_blocksRaycasts;
    state.interactable = state.interactable && group->_interactable;
    if (group->_ignoreParentGroups) break;
  }
  return state;
}

}  // namespace engine
