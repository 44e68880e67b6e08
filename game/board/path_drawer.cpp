// The path polyline: lifted points, the growing last segment, cutting and moving the start.
#include "game/board/path_drawer.h"

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/render/line_renderer.h"

namespace Tessellon::Common {

using engine::Vector3;

void PathDrawer::SetLineRenderer(engine::LineRenderer* lineRenderer) {
  _lineRenderer = lineRenderer;
}

engine::LineRenderer* PathDrawer::LineRenderer() const { return _lineRenderer.Get(); }

// The animation is stopped before the line is emptied; otherwise it could go on writing to a point
// that no longer exists.
void PathDrawer::Init() {
  StopCoroutineDrawLastLine();
  _positions.clear();
  if (engine::LineRenderer* line = _lineRenderer.Get()) {
    line->SetPositionCount(0);
  } else {
    engine::Debug::LogError("[PathDrawer - Init] LineRenderer is null");
  }
}

// With no registered animation this returns before touching the callback. DrawPath relies on that,
// since it sets the callback before it starts the routine. A segment stopped halfway keeps the
// length it had reached.
void PathDrawer::StopCoroutineDrawLastLine() {
  if (_co_DrawLastLine.IsNone()) return;
  StopCoroutine(_co_DrawLastLine);
  _co_DrawLastLine = {};
  _drawLastLineCallback = nullptr;
}

// For a path A, B, C, D the points A, B and C are placed and recorded at once, while D is left to
// the animation. A single point is placed and recorded without any animation.
void PathDrawer::DrawPath(const std::vector<Vector3>& path) {
  const int n = static_cast<int>(path.size());
  if (n == 0) return;
  engine::LineRenderer* line = _lineRenderer.Get();
  if (line == nullptr) {
    engine::Debug::LogError("[PathDrawer - DrawPath] LineRenderer is null");
    return;
  }
  // Must come before the new callback is set, because stopping the old animation also clears the
  // callback.
  StopCoroutineDrawLastLine();
  if (line->PositionCount() != n) line->SetPositionCount(n);
  _positions.clear();
  for (int index = 0; index < n; ++index) {
    const Vector3 lifted = Lift(path[static_cast<std::size_t>(index)]);
    if (index == n - 1 && n >= 2) {
      // The last point is not recorded: it grows from the second-last one instead.
      _lastLineIndex = index;
      _lastLineDest = lifted;
      _drawLastLineCallback = [this] {
        if (engine::LineRenderer* l = _lineRenderer.Get()) {
          l->SetPosition(_lastLineIndex, _lastLineDest);
        }
      };
      _co_DrawLastLine = StartCoroutine(
          CoDrawLastLine(index, Lift(path[static_cast<std::size_t>(index - 1)]), lifted));
    } else {
      line->SetPosition(index, lifted);
      _positions.push_back(lifted);
    }
  }
}

engine::Routine PathDrawer::CoDrawLastLine(int lastIndex, Vector3 secondLastDest,
                                           Vector3 lastDest) {
  engine::LineRenderer* line = _lineRenderer.Get();
  // The line must still have the size DrawPath gave it: for last index 3, exactly 4 points.
  if (line == nullptr || line->PositionCount() != lastIndex + 1) co_return;
  // Nothing is registered yet while the routine starts, so this keeps the callback.
  StopCoroutineDrawLastLine();
  float timer = 0.0f;
  while (timer < TIME_DRAW_LASTLINE) {
    timer += engine::Time::UnscaledDeltaTime();
    // With steps of 0.1 seconds t runs 0.29, 0.57, 0.86 and then 1, because 0.4 / 0.35 is clamped.
    const float t = engine::Clamp01(timer / TIME_DRAW_LASTLINE);
    // Fetched each frame, as the renderer may go away between frames.
    if (line = _lineRenderer.Get(); line != nullptr) {
      line->SetPosition(lastIndex, secondLastDest + (lastDest - secondLastDest) * t);
    }
    co_await engine::NextFrame{};
  }
  if (_drawLastLineCallback) _drawLastLineCallback();
  // The routine is ending by itself, so the fields are cleared directly instead of through a stop.
  _co_DrawLastLine = {};
  _drawLastLineCallback = nullptr;
}

// Works on the record, not on the renderer's points: after drawing A, B, C, D the record holds A,
// B, C, and a cut leaves B, C.
void PathDrawer::CutPathStart() {
  StopCoroutineDrawLastLine();
  if (_positions.empty()) return;
  _positions.erase(_positions.begin());
  if (engine::LineRenderer* line = _lineRenderer.Get()) {
    line->SetPositions(_positions);
  } else {
    engine::Debug::LogError("[PathDrawer - CutPathStart] LineRenderer is null");
  }
}

// Only the drawn point moves. The recorded start stays as it was, and the next cut drops it.
void PathDrawer::RefreshPathStartPosition(Vector3 startPos) {
  StopCoroutineDrawLastLine();
  engine::LineRenderer* line = _lineRenderer.Get();
  if (line == nullptr) {
    engine::Debug::LogError("[PathDrawer - RefreshPathStartPosition] LineRenderer is null");
    return;
  }
  // An emptied line has no point 0 to move.
  if (line->PositionCount() > 0) line->SetPosition(0, Lift(startPos));
}

}  // namespace Tessellon::Common
