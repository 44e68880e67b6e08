// The checks shown beside the board while the designer paints: the ship rules that need no
// search at once, and the solver's par and optimal line from a worker thread, so a large board
// never holds up a frame. Results are taken on the main thread, newest edit only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "game/level/level_info.h"
#include "game/rules/level_solver.h"

namespace tessellon::editor {

class LiveCheck {
 public:
  enum class State : std::uint8_t {
    /// The level breaks a rule that needs no search; the solver is not run.
    Invalid,
    /// The solver is working on this revision.
    Solving,
    Solved,
    Unsolvable,
    /// The solver stopped at its cap.
    Unknown,
  };

  struct Report {
    std::uint64_t revision = 0;
    State state = State::Solving;
    /// Invalid: the first broken rule. Solved: why it would not ship as it is (LimitCount
    /// against the par), empty when it would. Unknown: the cap.
    std::string problem;
    int par = 0;
    std::string line;  ///< Solved: one optimal line, "R U L"
    std::uint64_t optimalLines = 0;
  };

  LiveCheck();
  ~LiveCheck();
  LiveCheck(const LiveCheck&) = delete;
  LiveCheck& operator=(const LiveCheck&) = delete;

  /// Checks `level` as `revision`: the searchless rules now, the solver on the worker (a
  /// search still running for an older revision finishes and is dropped). The same revision
  /// again does nothing.
  void Submit(const Tessellon::Common::LevelInfo& level, std::uint64_t revision);
  /// On the main thread, once a frame: takes the worker's answer if it is for the revision
  /// submitted last. True when the report changed.
  bool Poll();
  [[nodiscard]] const Report& Current() const { return _report; }
  /// The revision submitted last (0 before any).
  [[nodiscard]] std::uint64_t Submitted() const { return _submitted; }
  /// Nothing is left to compute for the revision submitted last.
  [[nodiscard]] bool Settled() const { return _report.state != State::Solving; }
  /// Waits (for tests and headless runs) until Settled, polling; false after `seconds`.
  bool WaitSettled(double seconds);

 private:
  void Work();

  Report _report;
  std::uint64_t _submitted = 0;

  std::mutex _mutex;
  std::condition_variable _wake;
  std::optional<std::pair<Tessellon::Common::LevelInfo, std::uint64_t>> _job;
  std::optional<Report> _answer;
  bool _stop = false;
  std::thread _worker;
};

}  // namespace tessellon::editor
