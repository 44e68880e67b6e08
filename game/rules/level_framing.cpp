// The camera of the game: a pinhole looking along its local +z, rotated by its pitch about the
// x axis, with a vertical field of view. Everything is computed with plain arithmetic in
// doubles from fixed constants, so the fitted poses are the same on every machine.
#include "game/rules/level_framing.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Tessellon::Common {

namespace {

// sin, cos of the 55° pitch and tan of half the 50° field of view, as literals: the fitted
// numbers must not depend on a math library.
constexpr double SIN_PITCH = 0.8191520442889918;
constexpr double COS_PITCH = 0.5735764363510461;
constexpr double TAN_HALF_FOV_50 = 0.4663076581549986;

struct Pose {
  double x, y, z;
  bool topDown;
};

struct Viewport {
  double x, y, depth;
};

Viewport Project(const Pose& pose, const LevelFraming::View& view, double tanHalfFov, double px,
                 double py, double pz) {
  const double dx = px - pose.x;
  const double dy = py - pose.y;
  const double dz = pz - pose.z;
  // Camera axes: right (1, 0, 0); up (0, cos, sin); forward (0, -sin, cos).
  const double s = pose.topDown ? 1.0 : SIN_PITCH;
  const double c = pose.topDown ? 0.0 : COS_PITCH;
  const double vx = dx;
  const double vy = dy * c + dz * s;
  const double vz = -dy * s + dz * c;
  const double f = 1.0 / tanHalfFov;
  if (vz <= 0.0) return {0.5, 0.5, vz};
  return {f / view.aspect * vx / vz * 0.5 + 0.5, f * vy / vz * 0.5 + 0.5, vz};
}

double TanHalfFov(const LevelFraming::View& view) {
  // The game's camera has 50°; another view is computed once, at the edge of the fit.
  return view.fieldOfView == 50.0 ? TAN_HALF_FOV_50
                                  : std::tan(view.fieldOfView * 3.14159265358979323846 / 360.0);
}

int MaxLevel(const LevelInfo& level) {
  int maxLevel = 0;
  for (const CellInfo& info : level.CellInfos) maxLevel = std::max(maxLevel, info.Level);
  return maxLevel;
}

// What is off screen from `pose`, or empty; `slack` tightens every bound.
std::string OffScreen(const LevelInfo& level, const Pose& pose, const LevelFraming::View& view,
                      double slack) {
  const double tanHalf = TanHalfFov(view);
  const double w = level.Width;
  const double h = level.Height;
  const double m = view.margin;
  const double corners[4][2] = {{-m, -m}, {w + m, -m}, {-m, h + m}, {w + m, h + m}};
  for (const auto& corner : corners) {
    const Viewport v = Project(pose, view, tanHalf, corner[0], 0.0, corner[1]);
    if (!(v.depth > 0.0 && v.x >= slack && v.x <= 1.0 - slack && v.y >= slack &&
          v.y <= view.hudBottom - slack)) {
      return fmt::format("the corner ({}, {}) is at viewport ({:.3f}, {:.3f})", corner[0],
                         corner[1], v.x, v.y);
    }
  }
  if (pose.topDown) return {};
  const int maxLevel = MaxLevel(level);
  for (const CellInfo& info : level.CellInfos) {
    if (info.Type != TileKeyType::Enemy) continue;
    const double top =
        LevelFraming::Stack(info.Level, maxLevel, view.maxStack) * view.coinHeight +
        view.bagAndPanelHeight;
    const Viewport v = Project(pose, view, tanHalf, static_cast<double>(info.CellIndex.y) + 0.5, top,
                               static_cast<double>(info.CellIndex.x) + 0.5);
    if (!(v.depth > 0.0 && v.x >= slack && v.x <= 1.0 - slack && v.y <= 1.0 - slack)) {
      return fmt::format("the bag at ({}, {}) tops out at viewport ({:.3f}, {:.3f})",
                         info.CellIndex.x, info.CellIndex.y, v.x, v.y);
    }
  }
  return {};
}

double Hundredths(double v) { return std::round(v * 100.0) / 100.0; }

// The nearest pose of this kind that frames the board: the camera backs away along its view
// axis from an aim point on the board's centre line, the aim sliding along the board.
Pose FitPose(const LevelInfo& level, const LevelFraming::View& view, bool topDown) {
  constexpr double SLACK = 0.01;
  const double s = topDown ? 1.0 : SIN_PITCH;
  const double c = topDown ? 0.0 : COS_PITCH;
  const double x = level.Width / 2.0;
  const double h = level.Height;
  Pose best{x, 0.0, 0.0, topDown};
  double bestDistance = -1.0;
  for (int a = 0; a <= 40; ++a) {
    const double aimZ = -0.5 * h + 2.0 * h * a / 40.0;
    for (int step = 1; step <= 4000; ++step) {
      const double distance = step * 0.025;
      if (bestDistance >= 0.0 && distance >= bestDistance) break;
      // Back from the aim point (x, 0, aimZ) against the forward axis (0, -sin, cos).
      const Pose pose{x, Hundredths(distance * s), Hundredths(aimZ - distance * c), topDown};
      if (OffScreen(level, pose, view, SLACK).empty()) {
        best = pose;
        bestDistance = distance;
        break;
      }
    }
  }
  return best;
}

}  // namespace

int LevelFraming::Stack(int unitLevel, int maxLevel, int maxStack) {
  if (maxLevel < maxStack) return unitLevel;
  return static_cast<int>(static_cast<float>(unitLevel) / static_cast<float>(maxLevel) *
                          static_cast<float>(maxStack));
}

void LevelFraming::Fit(LevelInfo& level, const View& view) {
  const Pose perspective = FitPose(level, view, false);
  const Pose topDown = FitPose(level, view, true);
  level.CamPos = engine::Vector3(static_cast<float>(perspective.x), static_cast<float>(perspective.y),
                                 static_cast<float>(perspective.z));
  level.CamRotation = engine::Vector3(static_cast<float>(PITCH), 0.0f, 0.0f);
  level.CamPos_Orthogonal = engine::Vector3(static_cast<float>(topDown.x),
                                            static_cast<float>(topDown.y),
                                            static_cast<float>(topDown.z));
  level.CamRotation_Orthogonal = engine::Vector3(90.0f, 0.0f, 0.0f);
}

std::string LevelFraming::Check(const LevelInfo& level, const View& view) {
  const bool perspectiveKnown = level.CamRotation.x == static_cast<float>(PITCH) &&
                                level.CamRotation.y == 0.0f && level.CamRotation.z == 0.0f;
  const bool topDownKnown = level.CamRotation_Orthogonal == engine::Vector3(90.0f, 0.0f, 0.0f);
  if (!perspectiveKnown) return fmt::format("the perspective pose is not pitched {}° down", PITCH);
  if (!topDownKnown) return "the top-down pose does not look straight down";
  const Pose poses[] = {{level.CamPos.x, level.CamPos.y, level.CamPos.z, false},
                        {level.CamPos_Orthogonal.x, level.CamPos_Orthogonal.y,
                         level.CamPos_Orthogonal.z, true}};
  for (const Pose& pose : poses) {
    if (std::string off = OffScreen(level, pose, view, 0.0); !off.empty()) {
      return fmt::format("{} pose: {}", pose.topDown ? "top-down" : "perspective", off);
    }
  }
  return {};
}

}  // namespace Tessellon::Common
