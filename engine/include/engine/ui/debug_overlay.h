// A read-out in the top-left corner of the screen: the smoothed frame rate and the heap
// allocations of the last frame, drawn with immediate-mode labels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/ui/gui.h"

namespace engine {

/// The allocation count needs the counting hooks (engine_allocation_hooks) linked into the
/// executable; without them it reads "n/a". Hidden unless constructed visible or shown with
/// SetVisible; the toggle key (F3 by default) shows and hides it.
class DebugOverlay : public Behaviour {
 public:
  explicit DebugOverlay(bool visible = false) : _visible(visible) {}

  [[nodiscard]] bool Visible() const { return _visible; }
  void SetVisible(bool visible) { _visible = visible; }
  [[nodiscard]] KeyCode ToggleKey() const { return _toggleKey; }
  /// KeyCode::None: no key toggles it.
  void SetToggleKey(KeyCode key) { _toggleKey = key; }
  [[nodiscard]] const GuiStyle& Style() const { return _style; }
  void SetStyle(const GuiStyle& style) { _style = style; }

  /// Frames per second, averaged over roughly the last half second of unscaled time.
  [[nodiscard]] float FramesPerSecond() const { return _framesPerSecond; }
  /// Heap allocations between the last two Updates; −1 when the counter is not linked in.
  [[nodiscard]] std::int64_t AllocationsPerFrame() const { return _allocationsPerFrame; }
  /// The text shown, as of the last Update.
  [[nodiscard]] std::string_view Text() const { return {_text.data(), _textLength}; }

 protected:
  void Update() override;
  void OnGUI() override;

 private:
  [[nodiscard]] static GuiStyle DefaultStyle();

  bool _visible;
  KeyCode _toggleKey = KeyCode::F3;
  GuiStyle _style = DefaultStyle();
  float _framesPerSecond = 0.0f;
  float _smoothedDelta = 0.0f;
  std::int64_t _allocationsPerFrame = -1;
  std::uint64_t _lastAllocationCount = 0;
  bool _haveAllocationCount = false;
  std::array<char, 96> _text{};
  std::size_t _textLength = 0;
};

}  // namespace engine
