// Input polled once per frame into fixed arrays, so reading it never allocates: the primary
// pointer (first touch or first mouse button) and a small set of keys. A source (the window,
// or a script in tests and tools) fills one InputFrame per frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class KeyCode : std::uint8_t {
  None,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  A, D, S, W,
  Space, Return, Escape, Backspace, Tab,
  F1, F2, F3,
  H,
  // Added after the first set, so the values above keep their numbers.
  Delete, Control, Shift,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  B, C, E, F, G, I, J, K, L, M, N, O, P, Q, R, T, U, V, X, Y, Z,
  Minus, Equals, LeftBracket, RightBracket, Comma, Period,
  PageUp, PageDown, Home, End,
  F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

/// What happened to the inputs since the previous frame. Edges are explicit so that a press
/// and a release within one frame both count.
struct InputFrame {
  struct Pointer {
    bool wentDown = false;
    bool wentUp = false;
    bool held = false;       // still down at the end of the frame
    Vector2 position{};      // pixels from the bottom left
  };
  struct Key {
    bool wentDown = false;
    bool wentUp = false;
    bool held = false;
  };
  /// Text typed since the previous frame, UTF-8, at most TEXT_CAPACITY bytes (the rest of a
  /// burst is dropped at a character boundary).
  static constexpr std::size_t TEXT_CAPACITY = 64;
  struct Text {
    std::array<char, TEXT_CAPACITY> bytes{};
    std::uint8_t length = 0;

    [[nodiscard]] std::string_view View() const { return {bytes.data(), length}; }
    /// Appends what fits, never splitting a character.
    void Append(std::string_view utf8);
    void Clear() { length = 0; }
  };
  Pointer pointer;
  std::array<Key, static_cast<std::size_t>(KeyCode::Count)> keys{};
  Text text;
};

/// Provides the input of each frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Fills `frame` for the frame being started. `frame` holds the previous frame's values.
  virtual void Poll(InputFrame& frame) = 0;
};

/// The input of the current frame.
class InputState {
 public:
  /// Reads the source for a new frame; with no source, edges clear and held states stay.
  void BeginFrame(InputSource* source);

  [[nodiscard]] bool PointerDown() const { return _frame.pointer.wentDown; }
  [[nodiscard]] bool PointerUp() const { return _frame.pointer.wentUp; }
  [[nodiscard]] bool PointerHeld() const { return _frame.pointer.held; }
  [[nodiscard]] Vector2 PointerPosition() const { return _frame.pointer.position; }

  [[nodiscard]] bool GetKeyDown(KeyCode key) const { return KeyOf(key).wentDown; }
  [[nodiscard]] bool GetKeyUp(KeyCode key) const { return KeyOf(key).wentUp; }
  [[nodiscard]] bool GetKey(KeyCode key) const { return KeyOf(key).held; }
  /// The text typed this frame (UTF-8; empty when none).
  [[nodiscard]] std::string_view TypedText() const { return _frame.text.View(); }

  [[nodiscard]] const InputFrame& Frame() const { return _frame; }

 private:
  [[nodiscard]] const InputFrame::Key& KeyOf(KeyCode key) const {
    return _frame.keys[static_cast<std::size_t>(key)];
  }
  InputFrame _frame;
};

/// Input given frame by frame from a script: tests and tools queue presses, moves, releases
/// and drags; each frame consumes one queued step. With nothing queued the pointer stays
/// where it is, held or not, with no edges.
class ScriptedInput final : public InputSource {
 public:
  /// Pointer goes down at `position` in the next queued frame.
  void Press(Vector2 position);
  /// Pointer moves to `position` (held or not) in the next queued frame.
  void Move(Vector2 position);
  /// Pointer goes up where it is in the next queued frame.
  void Release();
  /// Down and up at `position` within one frame.
  void Tap(Vector2 position);
  /// `frames` frames in which nothing changes.
  void Wait(int frames);
  /// Press at `from`, move in `moveFrames` equal steps to `to`, release there.
  void Drag(Vector2 from, Vector2 to, int moveFrames);
  /// A key goes down in the next queued frame and up in the one after it.
  void PressKey(KeyCode key);
  /// A key goes down in the next queued frame and stays held until ReleaseKey: with PressKey
  /// in between, a chord such as Control+S.
  void HoldKey(KeyCode key);
  /// A held key goes up in the next queued frame.
  void ReleaseKey(KeyCode key);
  /// `text` is typed in the next queued frame (cut to what one frame carries).
  void Type(std::string_view text);

  /// True when every queued step has been consumed.
  [[nodiscard]] bool Idle() const { return _next == _steps.size(); }
  [[nodiscard]] std::size_t PendingFrames() const { return _steps.size() - _next; }

  void Poll(InputFrame& frame) override;

 private:
  enum class StepKind : std::uint8_t { Press, Move, Release, Tap, Wait, KeyDown, KeyUp, Text };
  struct Step {
    explicit Step(StepKind stepKind, Vector2 at = {}, KeyCode stepKey = KeyCode::None,
                  std::string typed = {})
        : kind(stepKind), position(at), key(stepKey), text(std::move(typed)) {}
    StepKind kind;
    Vector2 position{};
    KeyCode key = KeyCode::None;
    std::string text;  // typed text (Text steps only)
  };
  template <class... A>
  void Queue(A&&... args);
  // Consumed from _next on; the storage is kept for the next steps, so a script that queues as
  // it plays allocates nothing once the queue has held its longest stretch.
  std::vector<Step> _steps;
  std::size_t _next = 0;
};

/// Static access to the current world's input. Without a current world nothing is pressed.
class Input {
 public:
  [[nodiscard]] static bool PointerDown();
  [[nodiscard]] static bool PointerUp();
  [[nodiscard]] static bool PointerHeld();
  [[nodiscard]] static Vector2 PointerPosition();
  [[nodiscard]] static bool GetKeyDown(KeyCode key);
  [[nodiscard]] static bool GetKeyUp(KeyCode key);
  [[nodiscard]] static bool GetKey(KeyCode key);
};

}  // namespace engine
