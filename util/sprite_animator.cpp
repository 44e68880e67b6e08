// SpriteAnimator: the frame routine.
#include "util/sprite_animator.h"

namespace Corvantis::Util {

void SpriteAnimator::Wire(const SpriteAnimatorDef& def) {
  m_SetNativeSize = def.setNativeSize;
  m_Loop = def.loop;
  playOnAwake = def.playOnAwake;
  m_Image = def.image;
  m_Renderer = def.renderer;
  m_Interval = def.interval;
}

void SpriteAnimator::OnEnable() {
  if (playOnAwake) Play(m_Loop);
}

void SpriteAnimator::Play(bool inLoop) {
  Stop();
  _coAnimation = StartCoroutine(CoAnimation(inLoop));
}

void SpriteAnimator::Stop() {
  if (!_coAnimation.IsNone()) StopCoroutine(_coAnimation);
  _coAnimation = {};
}

bool SpriteAnimator::IsPlaying() const { return IsRoutineRunning(_coAnimation); }

void SpriteAnimator::Show(std::size_t index) {
  const engine::Sprite& sprite = m_Sprites[index];
  _frame = static_cast<int>(index);
  if (engine::Image* image = m_Image.Get()) {
    image->SetSprite(sprite);
    if (m_SetNativeSize) image->SetNativeSize();
  }
  if (engine::SpriteRenderer* renderer = m_Renderer.Get()) renderer->SetSprite(sprite);
}

engine::Routine SpriteAnimator::CoAnimation(bool loop) {
  do {
    if (m_Sprites.empty()) {
      // Nothing to show: a loop still waits a frame per pass rather than spin.
      if (loop) co_await engine::NextFrame{};
      continue;
    }
    for (std::size_t i = 0; i < m_Sprites.size(); ++i) {
      Show(i);
      // At least a frame per sprite, whatever the interval says.
      if (m_Interval > 0.0f) {
        co_await engine::WaitForSeconds{m_Interval};
      } else {
        co_await engine::NextFrame{};
      }
    }
  } while (loop);
  _coAnimation = {};
}

}  // namespace Corvantis::Util
