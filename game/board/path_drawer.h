// Shows a path over the board as a polyline lifted slightly above the floor, the last
// segment growing from the second-last point to the last one. The line can drop its first
// point (a corner just passed) and move its start to follow the hero.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/action.h"

namespace engine {
class LineRenderer;
}

namespace Tessellon::Common {

class PathDrawer : public engine::Behaviour {
 public:
  static constexpr float LINE_OFFSET_Y = 0.15f;
  static constexpr float TIME_DRAW_LASTLINE = 0.35f;

  /// Clears the line: nothing is drawn.
  void Init();
  /// Draws the path (world positions, first at the hero), each point lifted by LINE_OFFSET_Y;
  /// with two or more points the last segment grows over TIME_DRAW_LASTLINE seconds of
  /// unscaled time. An empty path changes nothing.
  void DrawPath(const std::vector<engine::Vector3>& path);
  /// Drops the first recorded point and redraws the line from the record.
  void CutPathStart();
  /// Moves the line's first point to `startPos`, lifted.
  void RefreshPathStartPosition(engine::Vector3 startPos);

  void SetLineRenderer(engine::LineRenderer* lineRenderer);
  [[nodiscard]] engine::LineRenderer* LineRenderer() const;
  /// The points placed at once by the last draw or cut (lifted), without an animated last
  /// point.
  [[nodiscard]] const std::vector<engine::Vector3>& Positions() const { return _positions; }
  [[nodiscard]] bool IsAnimating() const { return IsRoutineRunning(_co_DrawLastLine); }

 private:
  engine::Routine CoDrawLastLine(int lastIndex, engine::Vector3 secondLastDest,
                                 engine::Vector3 lastDest);
  void StopCoroutineDrawLastLine();
  [[nodiscard]] static engine::Vector3 Lift(engine::Vector3 position) {
    return position + engine::Vector3(0.0f, LINE_OFFSET_Y, 0.0f);
  }

  engine::Ref<engine::LineRenderer> _lineRenderer;
  std::vector<engine::Vector3> _positions;
  engine::RoutineHandle _co_DrawLastLine;
  Action _drawLastLineCallback;
  // Where the running animation's callback puts the last point.
  int _lastLineIndex = 0;
  engine::Vector3 _lastLineDest{0.0f};
};

}  // namespace Tessellon::Common
