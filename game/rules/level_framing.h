// Camera poses that frame a level's board on a portrait screen: the perspective pose (money
// mode, and the mining finale) and the top-down pose (mining play). The check is the one the
// shipped levels are held to: half a cell of floor around the board stays on screen below the
// HUD band, and in the perspective pose every money bag on its coin stack, with its label, is
// on screen as well.
#pragma once

#include <string>

#include "game/level/level_info.h"

namespace Tessellon::Common {

class LevelFraming {
 public:
  /// The view the poses are made for. The defaults are the game scene's camera
  /// (GameSettings.json: field of view, coin height) on a 9:16 portrait screen; the game's
  /// tests check that they still agree.
  struct View {
    double fieldOfView = 50.0;  ///< vertical, degrees
    double aspect = 9.0 / 16.0;
    double margin = 0.5;             ///< floor around the board that must show, cells
    double hudBottom = 0.8;          ///< viewport height where the HUD band starts
    double bagAndPanelHeight = 1.3;  ///< a bag on its stack and the label above it
    double coinHeight = 0.2;
    int maxStack = 25;  ///< coins of the strongest unit once levels are scaled
  };

  /// Pitch of the perspective pose, degrees.
  static constexpr double PITCH = 55.0;

  /// Sets CamPos, CamRotation, CamPos_Orthogonal and CamRotation_Orthogonal of `level` (its
  /// size and tiles set) to the nearest poses, centred across the board, that pass Check with
  /// a little to spare. Positions are rounded to hundredths.
  static void Fit(LevelInfo& level, const View& view);
  static void Fit(LevelInfo& level) { Fit(level, View{}); }

  /// Empty when both poses of `level` frame it; otherwise what is off screen.
  [[nodiscard]] static std::string Check(const LevelInfo& level, const View& view);
  [[nodiscard]] static std::string Check(const LevelInfo& level) { return Check(level, View{}); }

  /// Coins on the stack of a unit of `unitLevel` when the level's largest Level is `maxLevel`.
  [[nodiscard]] static int Stack(int unitLevel, int maxLevel, int maxStack);
};

}  // namespace Tessellon::Common
