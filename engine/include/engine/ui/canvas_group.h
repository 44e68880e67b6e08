// Settings shared by a whole subtree of widgets: a transparency and whether it takes input.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

/// Applies to its own object and everything below it while active and enabled. Nested groups
/// multiply alphas and AND the flags, unless a group ignores its parents.
class CanvasGroup : public Behaviour {
 public:
  /// Multiplies the alpha of every graphic below; clamped to [0, 1].
  [[nodiscard]] float Alpha() const { return _alpha; }
  void SetAlpha(float alpha) {
    if (_alpha == Clamp01(alpha)) return;
    _alpha = Clamp01(alpha);
    NoteChanged();
  }
  /// When false, pointer input passes through the subtree to what lies behind it.
  [[nodiscard]] bool BlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; NoteChanged(); }
  /// When false, buttons and toggles below are not interactable (they still block input).
  [[nodiscard]] bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; NoteChanged(); }
  /// When true, the groups above this one have no effect on its subtree.
  [[nodiscard]] bool IgnoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; NoteChanged(); }

  /// The combined effect of the groups on `object` and its ancestors.
  struct State {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
  };
  [[nodiscard]] static State Evaluate(const GameObject& object);
  /// `parent` combined with `group` (which may be nullptr or inactive: `parent` unchanged).
  [[nodiscard]] static State Combine(const State& parent, const CanvasGroup* group);

 private:
  float _alpha = 1.0f;
  bool _blocksRaycasts = true;
  bool _interactable = true;
  bool _ignoreParentGroups = false;
};

}  // namespace engine
