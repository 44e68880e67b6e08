// Board surroundings per level: the mode's wall sets, the carved inner grid and the money
// mode's idle purchase block.
#include "game/board/walls.h"

#include "engine/log.h"
#include "engine/transform.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/game_manager.h"
#include "game/game_mode.h"
#include "game/level/level_info.h"

namespace Tessellon::Common {

// Switches fixed scene walls on and off so that the level's board shows as an opening in a grid of
// blocks. Init first turns on the mode's whole grid, and CreateBackGroundWall then turns off one
// block for each cell that is not a wall. That order matters because a grid is reused between
// levels and would otherwise keep the last level's openings. Release chooses what to hide by the
// current mode, so it has to run before the mode changes.
Common::AcadeIdleBlock* Walls::AcadeIdleBlock() const { return _acadeIdleBlock.Get(); }

void Walls::SetAcadeIdleBlock(Common::AcadeIdleBlock* block) { _acadeIdleBlock = block; }

void Walls::SetAllActive(const std::vector<engine::Ref<engine::GameObject>>& walls, bool active) {
  for (const engine::Ref<engine::GameObject>& wall : walls) {
    if (engine::GameObject* go = wall.Get()) go->SetActive(active);
  }
}

// Returns the stored grid itself, so a built grid is kept. The builder is dropped after one call
// even if it returned nothing.
std::vector<engine::Ref<engine::GameObject>>& Walls::InsideWall(bool mining) {
  std::vector<engine::Ref<engine::GameObject>>& grid = mining ? _insideWall_Mining : _insideWall_Normal;
  GridBuilder& builder = mining ? _buildMining : _buildNormal;
  if (grid.empty() && builder) {
    grid = builder();
    builder = nullptr;  // made once; the grid lives with the scene
  }
  return grid;
}

int Walls::AcadeIdlePrice(const LevelInfo& levelInfo) {
  // Enemy cells of levels 0, 3 and 5 give 1 + 1 + 3 + 5 = 10.
  int price = 1;
  for (const CellInfo& cell : levelInfo.CellInfos) {
    if (cell.Type == TileKeyType::Enemy) price += cell.Level == 0 ? 1 : cell.Level;
  }
  return price;
}

void Walls::Init(const LevelInfo& levelInfo, engine::Transform* wallParent) {
  (void)wallParent;  // the wall pieces are fixed scene objects; nothing is placed under it
  // Only the other set's outside walls are hidden here. Its inner grid is left as it is, so hiding
  // that depends on Release having run in its mode.
  if (GameManager::CurrentMode() == GameMode::Mining) {
    SetAllActive(_outsideWall_Normal, false);
    SetAllActive(_outsideWall_Mining, true);
    SetAllActive(InsideWall(true), true);
  } else {
    SetAllActive(_outsideWall_Normal, true);
    SetAllActive(_outsideWall_Mining, false);
    SetAllActive(InsideWall(false), true);
  }
  CreateBackGroundWall(levelInfo);
}

void Walls::CreateBackGroundWall(const LevelInfo& levelInfo) {
  const GameMode mode = GameManager::CurrentMode();
  Common::AcadeIdleBlock* block = _acadeIdleBlock.Get();
  if (mode == GameMode::Money) {
    if (block != nullptr) {
      // For a board 8 wide and 10 high the block ends up at x = 4 and z = 10 + 1 + 0.5 = 11.5.
      block->Init(levelInfo.Level, AcadeIdlePrice(levelInfo));
      block->GetGameObject()->SetActive(true);
      // The centre of the cell one empty row beyond the top row, centred on the board.
      block->GetTransform()->SetPosition(engine::Vector3(
          static_cast<float>(levelInfo.Width) / 2.0f, 0.0f,
          static_cast<float>(levelInfo.Height + ACADE_IDLE_OFFSET_ROW) + 0.5f));
    } else {
      engine::Debug::LogError("[Walls - CreateBackGroundWall] AcadeIdleBlock is null");
    }
  } else if (block != nullptr) {
    block->GetGameObject()->SetActive(false);
  }

  const std::vector<engine::Ref<engine::GameObject>>* inside = nullptr;
  switch (mode) {
    case GameMode::Sabrel:
    case GameMode::Money:
    case GameMode::Weapon:
      inside = &InsideWall(false);
      break;
    case GameMode::Mining:
      inside = &InsideWall(true);
      break;
    default:
      return;
  }
  const int width = levelInfo.Width;
  // A width below 1 would break the division below, and one above 20 would spill a board row into
  // the next grid row.
  if (width < 1 || width > WIDTH || levelInfo.Height > HEIGHT) {
    engine::Debug::LogError(fmt::format(
        "[Walls - CreateBackGroundWall] Level {} is {} x {}; the inner grid holds at most {} x {}",
        levelInfo.Level, levelInfo.Width, levelInfo.Height, WIDTH, HEIGHT));
    return;
  }
  const int cellCount = static_cast<int>(levelInfo.CellInfos.size());
  for (int i = 0; i < cellCount; ++i) {
    if (levelInfo.CellInfos[static_cast<std::size_t>(i)].Type == TileKeyType::Wall) continue;
    // On a board 8 wide, cell 19 is row 2, column 3, which gives grid index 3 + 2 × 20 = 43.
    const int index = ListIndex(i / width, i % width);  // = i + row × (WIDTH − width)
    // The index grows with i, so once one is past the end of the grid all later ones are too.
    if (index >= static_cast<int>(inside->size())) break;
    if (engine::GameObject* go = (*inside)[static_cast<std::size_t>(index)].Get()) {
      go->SetActive(false);
    }
  }
}

void Walls::Release() {
  switch (GameManager::CurrentMode()) {
    case GameMode::Sabrel:
    case GameMode::Money:
    case GameMode::Weapon:
      // Uses the field directly instead of InsideWall, so that hiding never builds a grid.
      SetAllActive(_insideWall_Normal, false);
      SetAllActive(_outsideWall_Normal, false);
      break;
    case GameMode::Mining:
      SetAllActive(_insideWall_Mining, false);
      SetAllActive(_outsideWall_Mining, false);
      break;
    default:
      break;
  }
  if (Common::AcadeIdleBlock* block = _acadeIdleBlock.Get()) block->Release();
}

}  // namespace Tessellon::Common
