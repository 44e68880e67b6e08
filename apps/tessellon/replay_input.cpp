// Input changes noted frame by frame, and played back the same way.
#include "tessellon/replay_input.h"

namespace tessellon {
namespace {

// Compares the held state and the position only, so the caller must test the edges itself.
// Positions are compared exactly, so even a tiny move counts as a change.
bool SamePointer(const engine::InputFrame::Pointer& a, const engine::InputFrame::Pointer& b) {
  return a.held == b.held && a.position.x == b.position.x && a.position.y == b.position.y;
}

}  // namespace

void InputRecorder::Poll(engine::InputFrame& frame) {
  _base->Poll(frame);
  ++_frame;
  const engine::InputFrame::Pointer& pointer = frame.pointer;
  if (pointer.wentUp) ++_releases;
  // The edges are tested as well as the state because a press and release between two polls leaves
  // the pointer not held in the same place, and would otherwise go unrecorded.
  const bool pointerChanged = pointer.wentDown || pointer.wentUp || !SamePointer(pointer, _last.pointer);
  bool keysChanged = false;
  for (std::size_t i = 0; i < frame.keys.size(); ++i) {
    const engine::InputFrame::Key& key = frame.keys[i];
    keysChanged = keysChanged || key.wentDown || key.wentUp || key.held != _last.keys[i].held;
  }
  if (pointerChanged || keysChanged || frame.text.length > 0) {
    if (_out->size() == _out->capacity()) _out->reserve(_out->empty() ? 256 : 2 * _out->size());
    ReplayInputChange& change = _out->emplace_back();
    change.frame = _frame;
    if (pointerChanged) change.pointer = pointer;
    for (std::size_t i = 0; i < frame.keys.size(); ++i) {
      const engine::InputFrame::Key& key = frame.keys[i];
      if (key.wentDown || key.wentUp || key.held != _last.keys[i].held) {
        change.keys.emplace_back(static_cast<engine::KeyCode>(i), key);
      }
    }
    change.text.assign(frame.text.View());
  }
  // Kept even when nothing was recorded, since the next poll is compared with this frame and not
  // with the last recorded change.
  _last = frame;
}

// The caller must pass the same frame on each poll: a frame without a change keeps the held states
// and position left in it, and only edges and text are cleared.
void InputPlayer::Poll(engine::InputFrame& frame) {
  ++_frame;
  // The frame before, without its edges and text.
  frame.pointer.wentDown = false;
  frame.pointer.wentUp = false;
  for (engine::InputFrame::Key& key : frame.keys) {
    key.wentDown = false;
    key.wentUp = false;
  }
  frame.text.Clear();
  const std::vector<ReplayInputChange>& input = _replay->input;
  // Changes are taken strictly in order, at most one per poll, so their frame numbers must rise;
  // one whose frame had already passed would hold back all later ones.
  if (_next >= input.size() || input[_next].frame != _frame) return;
  const ReplayInputChange& change = input[_next++];
  if (change.pointer) {
    frame.pointer = *change.pointer;
    // Scales each axis by its own ratio: x 400 recorded on a width of 1000 becomes 200 on a width
    // of 500.
    if (_screen->width != _replay->screenWidth || _screen->height != _replay->screenHeight) {
      frame.pointer.position.x *= static_cast<float>(_screen->width) / static_cast<float>(_replay->screenWidth);
      frame.pointer.position.y *= static_cast<float>(_screen->height) / static_cast<float>(_replay->screenHeight);
    }
    if (frame.pointer.wentUp) ++_releases;
  }
  for (const auto& [code, key] : change.keys) {
    const auto index = static_cast<std::size_t>(code);
    if (index < frame.keys.size()) frame.keys[index] = key;
  }
  frame.text.Append(change.text);
}

}  // namespace tessellon
