// The enemy's "+N" label: prepared under its owner, popped up at the owner's death.
#include "game/presentation/exp_panel.h"

#include <iterator>

#include <fmt/format.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "game/units/enemy_unit.h"

namespace Tessellon::Common {

// Prepares the label hidden under its owner, pops it up detached and later puts it back. Init
// stores the local position that Release restores, so it has to run first, while the panel still
// sits at its place under the owner. A missing reference does not stop the other steps: it is
// skipped, with a warning in all cases but the animator in Release.
void ExpPanel::Init(EnemyUnit* owner, float panelRotationX) {
  _owner = owner;
  _originPos = GetTransform()->LocalPosition();
  // This default also serves a panel without an owner: both that case and an owner of level 0 show
  // "+1".
  int level = 1;
  if (owner != nullptr) {
    level = owner->Level() == 0 ? 1 : owner->Level();
  } else {
    engine::Debug::LogWarning(fmt::format("[ExpPanel - Init] no owner for '{}'",
                                          GetGameObject()->Name()));
  }
  if (engine::Label* label = TMP_Level.Get()) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), fmt::runtime(EXP_FORMAT), level);
    label->SetText(std::string_view(text.data(), text.size()));
  } else {
    engine::Debug::LogWarning(fmt::format("[ExpPanel - Init] TMP_Level is not set on '{}'",
                                          GetGameObject()->Name()));
  }
  if (engine::Transform* canvas = TF_Canvas.Get()) {
    canvas->SetRotation(engine::AngleAxis(panelRotationX, engine::VECTOR3_RIGHT));
  } else {
    engine::Debug::LogWarning(fmt::format("[ExpPanel - Init] TF_Canvas is not set on '{}'",
                                          GetGameObject()->Name()));
  }
  GetGameObject()->SetActive(false);
}

void ExpPanel::Show() {
  // Detached before it is shown, so that hiding or moving the owner afterwards no longer affects
  // the label.
  GetTransform()->SetParent(nullptr, true);
  GetGameObject()->SetActive(true);
  if (engine::Animator* animator = AMT_Panel.Get()) {
    animator->SetTrigger("Show");
  } else {
    engine::Debug::LogWarning(fmt::format("[ExpPanel - Show] AMT_Panel is not set on '{}'",
                                          GetGameObject()->Name()));
  }
}

void ExpPanel::Release() {
  if (EnemyUnit* owner = _owner.Get()) {
    GetTransform()->SetParent(owner->GetTransform(), true);
  } else {
    engine::Debug::LogWarning(fmt::format(
        "[ExpPanel - Release] the owner of '{}' is gone; the panel stays where it is",
        GetGameObject()->Name()));
  }
  // Comes after the re-parenting: _originPos is relative to the owner, and SetParent with `true`
  // keeps the world pose, which changes the local position.
  GetTransform()->SetLocalPosition(_originPos);
  if (engine::Animator* animator = AMT_Panel.Get()) animator->SetTrigger("Idle");
  GetGameObject()->SetActive(false);
}

}  // namespace Tessellon::Common
