// Plays its sprite list as a frame animation on a user-interface image and/or a sprite
// renderer, one sprite every interval of scaled time, once or in a loop.
#pragma once

#include "engine/ref.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "util/sprite_import.h"

namespace Corvantis::Util {

/// The scene settings of a SpriteAnimator (its sprites are SpriteImport's lists).
struct SpriteAnimatorDef {
  /// Resize the image to each sprite's own pixel size.
  bool setNativeSize = false;
  /// Loop when started by itself.
  bool loop = false;
  bool playOnAwake = false;
  engine::Image* image = nullptr;
  engine::SpriteRenderer* renderer = nullptr;
  /// Seconds per frame.
  float interval = 0.1f;
};

class SpriteAnimator : public SpriteImport {
 public:
  void Wire(const SpriteAnimatorDef& def);

  /// Stops the running animation, if any, and starts it again from the first sprite.
  void Play(bool inLoop);
  /// Stops the animation; the sprite shown stays.
  void Stop();
  [[nodiscard]] bool IsPlaying() const;
  /// The sprite position shown last, −1 before any.
  [[nodiscard]] int FrameIndex() const { return _frame; }

 protected:
  void OnEnable() override;

 private:
  engine::Routine CoAnimation(bool loop);
  void Show(std::size_t index);

  bool m_SetNativeSize = false;
  bool m_Loop = false;
  bool playOnAwake = false;
  engine::Ref<engine::Image> m_Image;
  engine::Ref<engine::SpriteRenderer> m_Renderer;
  float m_Interval = 0.1f;

  engine::RoutineHandle _coAnimation;
  int _frame = -1;
};

}  // namespace Corvantis::Util
