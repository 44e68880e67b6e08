// Per-frame input, the scripted source and the static Input facade.
#include "engine/input.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

// Builds the input of each frame and answers static queries about it. BeginFrame clears the
// previous frame's edges and text, then lets the source write into that same frame. ScriptedInput
// is such a source: its methods queue steps, and each Poll plays one, so a script unfolds over
// successive frames. The Input facade reads the current World's state and reports nothing pressed
// and a default position when there is no world.
void InputState::BeginFrame(InputSource* source) {
  // Edges last exactly one frame; held states and the position carry over.
  _frame.pointer.wentDown = false;
  _frame.pointer.wentUp = false;
  for (InputFrame::Key& key : _frame.keys) {
    key.wentDown = false;
    key.wentUp = false;
  }
  _frame.text.Clear();
  if (source != nullptr) source->Poll(_frame);
}

void InputFrame::Text::Append(std::string_view utf8) {
  // Text beyond the capacity is dropped, in whole characters. With 2 bytes free, an 'a' followed
  // by a 3-byte character stores just the 'a'.
  std::size_t fits = std::min(utf8.size(), TEXT_CAPACITY - length);
  // Back off to the start of a character: continuation bytes are 10xxxxxx.
  if (fits < utf8.size()) {
    while (fits > 0 && (static_cast<unsigned char>(utf8[fits]) & 0xC0u) == 0x80u) --fits;
  }
  for (std::size_t i = 0; i < fits; ++i) bytes[length + i] = utf8[i];
  length = static_cast<std::uint8_t>(length + fits);
}

template <class... A>
void ScriptedInput::Queue(A&&... args) {
  // Full with steps already consumed: move the rest to the front instead of growing.
  if (_next > 0 && _steps.size() == _steps.capacity()) {
    _steps.erase(_steps.begin(), _steps.begin() + static_cast<std::ptrdiff_t>(_next));
    // The unread steps now start at index 0, so the cursor must follow or Poll would skip some.
    _next = 0;
  }
  _steps.emplace_back(std::forward<A>(args)...);
}

void ScriptedInput::Press(Vector2 position) { Queue(StepKind::Press, position); }
void ScriptedInput::Move(Vector2 position) { Queue(StepKind::Move, position); }
void ScriptedInput::Release() { Queue(StepKind::Release); }
void ScriptedInput::Tap(Vector2 position) { Queue(StepKind::Tap, position); }

void ScriptedInput::Wait(int frames) {
  // Each step uses up one Poll; a count of zero or less queues nothing.
  for (int i = 0; i < frames; ++i) Queue(StepKind::Wait);
}

void ScriptedInput::Drag(Vector2 from, Vector2 to, int moveFrames) {
  Press(from);
  if (moveFrames < 1) moveFrames = 1;
  for (int i = 1; i <= moveFrames; ++i) {
    // Starts at 1 because Press already sits at the start point, and ends exactly at a fraction of
    // 1. From 0 to 10 in 4 moves gives 2.5, 5, 7.5 and 10, six steps with press and release.
    Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moveFrames)));
  }
  Release();
}

void ScriptedInput::PressKey(KeyCode key) {
  // Two steps, so the key counts as held for one frame and its up edge comes in the next.
  Queue(StepKind::KeyDown, Vector2{}, key);
  Queue(StepKind::KeyUp, Vector2{}, key);
}

void ScriptedInput::HoldKey(KeyCode key) { Queue(StepKind::KeyDown, Vector2{}, key); }
void ScriptedInput::ReleaseKey(KeyCode key) { Queue(StepKind::KeyUp, Vector2{}, key); }

void ScriptedInput::Type(std::string_view text) {
  Queue(StepKind::Text, Vector2{}, KeyCode::None, std::string(text));
}

void ScriptedInput::Poll(InputFrame& frame) {
  if (Idle()) return;
  // Taken out of the queue before the clear below can destroy it.
  const Step step = std::move(_steps[_next++]);
  if (Idle()) {
    _steps.clear();
    _next = 0;
  }
  InputFrame::Pointer& pointer = frame.pointer;
  switch (step.kind) {
    case StepKind::Press:
      pointer.wentDown = true;
      pointer.held = true;
      pointer.position = step.position;
      break;
    case StepKind::Move:
      pointer.position = step.position;
      break;
    case StepKind::Release:
      // The up edge needs a held pointer, so a Release without a Press reports nothing.
      pointer.wentUp = pointer.held;
      pointer.held = false;
      break;
    case StepKind::Tap:
      // Both edges fall in the same frame and the pointer is never seen as held.
      pointer.wentDown = true;
      pointer.wentUp = true;
      pointer.held = false;
      pointer.position = step.position;
      break;
    case StepKind::Wait:
      break;
    case StepKind::KeyDown: {
      InputFrame::Key& key = frame.keys[static_cast<std::size_t>(step.key)];
      key.wentDown = true;
      key.held = true;
      break;
    }
    case StepKind::KeyUp: {
      InputFrame::Key& key = frame.keys[static_cast<std::size_t>(step.key)];
      key.wentUp = key.held;
      key.held = false;
      break;
    }
    case StepKind::Text:
      frame.text.Append(step.text);
      break;
  }
}

namespace {
const InputState* CurrentInput() {
  // Looked up on every call, so queries follow whichever world is current.
  World* world = World::Current();
  return world != nullptr ? &world->GetInput() : nullptr;
}
}  // namespace

bool Input::PointerDown() {
  const InputState* input = CurrentInput();
  return input != nullptr && input->PointerDown();
}
bool Input::PointerUp() {
  const InputState* input = CurrentInput();
  return input != nullptr && input->PointerUp();
}
bool Input::PointerHeld() {
  const InputState* input = CurrentInput();
  return input != nullptr && input->PointerHeld();
}
Vector2 Input::PointerPosition() {
  const InputState* input = CurrentInput();
  return input != nullptr ? input->PointerPosition() : Vector2{};
}
bool Input::GetKeyDown(KeyCode key) {
  const InputState* input = CurrentInput();
  return input != nullptr && input->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  const InputState* input = CurrentInput();
  return input != nullptr && input->GetKeyUp(key);
}
bool Input::GetKey(KeyCode key) {
  const InputState* input = CurrentInput();
  return input != nullptr && input->GetKey(key);
}

}  // namespace engine
