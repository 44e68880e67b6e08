// The worker thread that solves the edited level, and the hand-over of its answers.
#include "editor/live_check.h"

#include <chrono>
#include <utility>

#include "game/level/level_file.h"
#include "game/rules/level_check.h"
#include "game/rules/rule_board.h"

namespace tessellon::editor {

using Tessellon::Common::LevelCheck;
using Tessellon::Common::LevelInfo;
using Tessellon::Common::LevelSolver;
using Tessellon::Common::RuleBoard;

LiveCheck::LiveCheck() : _worker([this] { Work(); }) {}

LiveCheck::~LiveCheck() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
    _job.reset();
  }
  _wake.notify_all();
  _worker.join();
}

void LiveCheck::Submit(const LevelInfo& level, std::uint64_t revision) {
  if (revision == _submitted) return;
  _submitted = revision;
  Report report;
  report.revision = revision;
  report.problem = LevelCheck::Static(level);
  if (!report.problem.empty()) {
    // A level the rule board cannot hold (no hero, a broken size) is not searched; a framing
    // miss is a problem to show but the board is sound, so the solver still runs.
    if (!Tessellon::Common::LevelFile::Validate(level).empty()) {
      report.state = State::Invalid;
      _report = std::move(report);
      std::lock_guard lock(_mutex);
      _job.reset();
      return;
    }
  }
  report.state = State::Solving;
  _report = std::move(report);
  {
    std::lock_guard lock(_mutex);
    _job.emplace(level, revision);
  }
  _wake.notify_one();
}

bool LiveCheck::Poll() {
  std::optional<Report> answer;
  {
    std::lock_guard lock(_mutex);
    answer.swap(_answer);
  }
  if (!answer || answer->revision != _submitted || _report.state != State::Solving) return false;
  // The searchless problem (a framing miss) outranks what the solution says.
  if (!_report.problem.empty()) answer->problem = _report.problem;
  _report = std::move(*answer);
  return true;
}

bool LiveCheck::WaitSettled(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!Settled()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Poll();
    if (!Settled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void LiveCheck::Work() {
  for (;;) {
    std::pair<LevelInfo, std::uint64_t> job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stop || _job.has_value(); });
      if (_stop) return;
      job = std::move(*_job);
      _job.reset();
    }
    const LevelSolver::Solution solution = LevelSolver::Solve(RuleBoard(job.first));
    Report report;
    report.revision = job.second;
    switch (solution.result) {
      case LevelSolver::Result::Solved: report.state = State::Solved; break;
      case LevelSolver::Result::Unsolvable: report.state = State::Unsolvable; break;
      case LevelSolver::Result::Unknown: report.state = State::Unknown; break;
    }
    report.par = solution.par;
    report.line = LevelSolver::LineText(solution.line);
    report.optimalLines = solution.optimalLines;
    report.problem = LevelCheck::AgainstSolution(job.first, solution);
    std::lock_guard lock(_mutex);
    _answer = std::move(report);
  }
}

}  // namespace tessellon::editor
