// Input for recording and replaying a run: a recorder laid over the run's input source that
// notes every frame whose input changed, and a player that gives those frames back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/input.h"
#include "engine/screen.h"
#include "tessellon/replay_file.h"

namespace tessellon {

/// Polls `base` and appends to `out` a change for each frame whose input differs from the
/// frame before (an edge, a move, a held state, typed text). Frames count the polls, from 1.
/// Room for the changes grows by doubling, so a frame of a long run rarely allocates.
class InputRecorder final : public engine::InputSource {
 public:
  InputRecorder(engine::InputSource& base, std::vector<ReplayInputChange>& out)
      : _base(&base), _out(&out) {}
  void Poll(engine::InputFrame& frame) override;
  /// Pointer releases polled so far: the swipes (drags) given, for the report.
  [[nodiscard]] int Releases() const { return _releases; }

 private:
  engine::InputSource* _base;
  std::vector<ReplayInputChange>* _out;
  engine::InputFrame _last{};
  std::uint64_t _frame = 0;
  int _releases = 0;
};

/// Gives the recorded frames back: on a frame with a change its pointer, keys and text; on any
/// other frame the last state with no edges. A pointer recorded on a screen of another size is
/// moved to the same place relative to the screen now.
class InputPlayer final : public engine::InputSource {
 public:
  InputPlayer(const Replay& replay, const engine::ScreenInfo& screen)
      : _replay(&replay), _screen(&screen) {}
  void Poll(engine::InputFrame& frame) override;
  [[nodiscard]] int Releases() const { return _releases; }

 private:
  const Replay* _replay;
  const engine::ScreenInfo* _screen;
  std::size_t _next = 0;
  std::uint64_t _frame = 0;
  int _releases = 0;
};

}  // namespace tessellon
