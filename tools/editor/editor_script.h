// Scripted input for the editor: steps written as text ("click 2,3; key ctrl+s") played into
// the engine's input as real pointer presses and key chords, one step after another.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"

namespace tessellon::editor {

/// The engine key named `name` ("s", "3", "f5", "escape", "delete", "plus", "pageup", ...);
/// KeyCode::None when there is none.
[[nodiscard]] engine::KeyCode KeyCodeFromName(std::string_view name);

class EditorScript {
 public:
  struct Step {
    enum class Kind : std::uint8_t { Click, Hover, Drag, Tap, Key, Swipe, Wait };
    Kind kind = Kind::Wait;
    /// Click, Hover and Drag: cells (row, column); Tap: pixels from the bottom left; Swipe: the
    /// direction as (x, y).
    engine::Vector2 from{0.0f};
    engine::Vector2 to{0.0f};
    /// Key: the modifiers held around it.
    engine::KeyCode key = engine::KeyCode::None;
    bool control = false;
    bool shift = false;
    int frames = 0;
  };

  /// Maps a cell to the screen point that shows its centre; nullopt when it is not on screen.
  using CellToScreen = std::function<std::optional<engine::Vector2>(int row, int col)>;

  /// Parses `text`. False with one line in `error` naming the bad step.
  [[nodiscard]] static bool Parse(std::string_view text, std::vector<Step>& steps,
                                  std::string& error);

  explicit EditorScript(std::vector<Step> steps) : _steps(std::move(steps)) {}

  /// After a frame: when `ready` (the editor has settled) and the input has played out the
  /// previous step, queues the next one. A cell that is not on screen ends the script with
  /// Failed() set.
  void AfterFrame(bool ready, engine::ScriptedInput& input, const CellToScreen& cellToScreen,
                  engine::Vector2 screenSize);

  /// Every step has been queued and played out.
  [[nodiscard]] bool Finished(const engine::ScriptedInput& input) const {
    return (_next >= _steps.size() || _failed) && input.Idle();
  }
  [[nodiscard]] bool Failed() const { return _failed; }
  [[nodiscard]] const std::string& Failure() const { return _failure; }

 private:
  std::vector<Step> _steps;
  std::size_t _next = 0;
  bool _failed = false;
  std::string _failure;
};

}  // namespace tessellon::editor
