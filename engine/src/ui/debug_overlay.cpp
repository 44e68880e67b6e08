// DebugOverlay: measuring and showing frame rate and allocations.
#include "engine/ui/debug_overlay.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/allocation_counter.h"
#include "engine/world.h"

namespace engine {

namespace {

/// Weight of the newest frame in the moving average: about half a second at 60 frames/s.
constexpr float SMOOTHING = 1.0f / 30.0f;
constexpr float MARGIN = 15.0f;

}  // namespace

GuiStyle DebugOverlay::DefaultStyle() {
  GuiStyle style;
  style.fontSize = 28.0f;
  style.textColor = Color::YELLOW;
  return style;
}

void DebugOverlay::Update() {
  World& world = GetWorld();
  if (_toggleKey != KeyCode::None && world.GetInput().GetKeyDown(_toggleKey)) {
    _visible = !_visible;
  }

  const float delta = world.GetClock().UnscaledDeltaTime();
  if (delta > 0.0f) {
    _smoothedDelta = _smoothedDelta > 0.0f ? LerpUnclamped(_smoothedDelta, delta, SMOOTHING)
                                           : delta;
    _framesPerSecond = 1.0f / _smoothedDelta;
  }

  if (AllocationCounter::IsInstalled()) {
    const std::uint64_t count = AllocationCounter::Count();
    _allocationsPerFrame =
        _haveAllocationCount ? static_cast<std::int64_t>(count - _lastAllocationCount) : 0;
    _lastAllocationCount = count;
    _haveAllocationCount = true;
  }

  // Formatted into a fixed buffer: the overlay itself allocates nothing.
  const auto size = _text.size() - 1;
  const auto result =
      _allocationsPerFrame >= 0
          ? fmt::format_to_n(_text.data(), size, "{:.1f} FPS\n{} allocs/frame", _framesPerSecond,
                             _allocationsPerFrame)
          : fmt::format_to_n(_text.data(), size, "{:.1f} FPS\nallocs/frame: n/a",
                             _framesPerSecond);
  _textLength = std::min(result.size, size);
}

void DebugOverlay::OnGUI() {
  if (!_visible || _textLength == 0) return;
  const ScreenInfo& screen = GetWorld().GetScreen();
  const Rect safe = screen.SafeAreaOrFull();
  const auto height = static_cast<float>(screen.height);
  // The safe area is measured from the bottom; labels from the top.
  const float top = height - (safe.y + safe.height) + MARGIN;
  const float lineHeight = (_style.fontSize > 0.0f ? _style.fontSize : 14.0f) * 1.5f;
  Gui::Label(Rect{safe.x + MARGIN, top, static_cast<float>(screen.width) - 2.0f * MARGIN,
                  lineHeight * 2.0f},
             Text(), _style);
}

}  // namespace engine
