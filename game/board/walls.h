// Dresses the area around and inside the board for a level: switches on the wall set of the
// current mode, carves the board's open cells out of the fixed 20 × 20 inner block grid, and
// in the money mode prepares the idle purchase block beyond the board's far edge.
#pragma once

#include <functional>
#include <vector>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"

namespace engine {
class Transform;
}

namespace Tessellon::Common {

class AcadeIdleBlock;
class LevelInfo;

class Walls : public engine::Behaviour {
 public:
  static constexpr int ACADE_IDLE_OFFSET_ROW = 1;
  static constexpr int WIDTH = 20;
  static constexpr int HEIGHT = 20;

  /// Shows the current mode's walls and carves the level's board out of its inner grid; in
  /// the money mode also prices, shows and places the idle purchase block (hidden otherwise).
  /// `wallParent` is where the board keeps its wall pieces.
  void Init(const LevelInfo& levelInfo, engine::Transform* wallParent);
  /// Hides every wall of the current mode and releases the idle block.
  void Release();

  [[nodiscard]] Common::AcadeIdleBlock* AcadeIdleBlock() const;

  /// Inner grids hold WIDTH × HEIGHT entries in row-major order.
  void SetInsideWall_Normal(std::vector<engine::Ref<engine::GameObject>> walls) {
    _insideWall_Normal = std::move(walls);
  }
  void SetOutsideWall_Normal(std::vector<engine::Ref<engine::GameObject>> walls) {
    _outsideWall_Normal = std::move(walls);
  }
  void SetInsideWall_Mining(std::vector<engine::Ref<engine::GameObject>> walls) {
    _insideWall_Mining = std::move(walls);
  }
  void SetOutsideWall_Mining(std::vector<engine::Ref<engine::GameObject>> walls) {
    _outsideWall_Mining = std::move(walls);
  }
  /// Makes an inner grid when a level of its mode is first set up, so a session builds only
  /// the grids of the modes it plays. A grid given by its setter is used as it is.
  using GridBuilder = std::function<std::vector<engine::Ref<engine::GameObject>>()>;
  void SetInsideWallBuilder_Normal(GridBuilder builder) { _buildNormal = std::move(builder); }
  void SetInsideWallBuilder_Mining(GridBuilder builder) { _buildMining = std::move(builder); }
  void SetAcadeIdleBlock(Common::AcadeIdleBlock* block);

  /// The idle block's price for a level: 1 + the sum of its enemy cells' levels, a level of 0
  /// counting as 1.
  [[nodiscard]] static int AcadeIdlePrice(const LevelInfo& levelInfo);

 private:
  void CreateBackGroundWall(const LevelInfo& levelInfo);
  [[nodiscard]] static int ListIndex(int row, int col) { return col + row * WIDTH; }
  static void SetAllActive(const std::vector<engine::Ref<engine::GameObject>>& walls, bool active);
  /// The inner grid of `mining` or the normal modes, built first if it is still to be made.
  std::vector<engine::Ref<engine::GameObject>>& InsideWall(bool mining);

  std::vector<engine::Ref<engine::GameObject>> _insideWall_Normal;
  std::vector<engine::Ref<engine::GameObject>> _outsideWall_Normal;
  std::vector<engine::Ref<engine::GameObject>> _insideWall_Mining;
  std::vector<engine::Ref<engine::GameObject>> _outsideWall_Mining;
  GridBuilder _buildNormal;
  GridBuilder _buildMining;
  engine::Ref<Common::AcadeIdleBlock> _acadeIdleBlock;
};

}  // namespace Tessellon::Common
