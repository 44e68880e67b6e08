// Picks a free floor cell away from every unit and clear of the HUD's buttons, a visible part of the hero and of an ordinary
// enemy for the mode being played, and projects them through the main camera.
#include "tessellon/screen_probe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/atomic_file.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/units/enemy_unit.h"
#include "game/game_manager.h"
#include "game/game_settings.h"
#include "game/units/player_unit.h"

namespace tessellon {
namespace {

using nlohmann::json;
using Tessellon::Common::GameMode;

// Describes one spot to look at: the world point, its projection rounded to whole pixels, and the
// colors that may be found there as hex text without alpha.
json Part(const engine::Camera& camera, engine::Vector3 world,
          const std::vector<engine::Color>& colors) {
  const engine::Vector3 screen = camera.WorldToScreenPoint(world);
  json part = json::object();
  part["point"] = json::array({std::lround(screen.x), std::lround(screen.y)});
  part["world"] = json::array({world.x, world.y, world.z});
  json list = json::array();
  for (engine::Color color : colors) list.push_back(engine::ColorToHex(color, false));
  part["colors"] = std::move(list);
  return part;
}

// Whether the inner wall block of cell (row, col) is switched off, i.e. the cell is open floor.
bool IsOpenCell(engine::World& world, GameMode mode, int row, int col) {
  engine::GameObject* board = world.Find("Board");
  if (board == nullptr) return false;
  // Each mode has its own grid of inner blocks, so the mode must be the one being played. A
  // missing board, grid or block counts as not open.
  const engine::Transform* grid = board->GetTransform()->Find(
      mode == GameMode::Mining ? "Walls/Inside_Mining" : "Walls/Inside_Normal");
  if (grid == nullptr) return false;
  // The blocks are children in row order, 20 to a row: row 2, column 3 is child 43. Reordering the
  // children or changing the row length would make this read the wrong cell.
  const engine::Transform* block = grid->GetChild(static_cast<std::size_t>(row * 20 + col));
  return block != nullptr && !block->GetGameObject()->ActiveSelf();
}

}  // namespace

// Builds the result piece by piece, so a caller must expect members to be absent: floor, hero and
// enemy are added only when a suitable cell or unit exists.
json ProbeScreen(engine::World& world, const json& report) {
  using namespace Tessellon::Common;
  json probe = json::object();
  probe["screen"] = json::array({world.GetScreen().width, world.GetScreen().height});
  GameManager* manager = GameManager::Instance();
  Board* board = manager != nullptr ? manager->GameBoard() : nullptr;
  engine::Camera* camera = engine::Camera::Main(world);
  // Without a board or a main camera nothing can be projected, and the result holds the screen
  // size alone.
  if (board == nullptr || camera == nullptr) return probe;
  const GameSettings settings = GameSettings::Load(world.GetResources());
  const GameMode mode = manager->Mode;
  probe["mode"] = GameModeName(mode);
  probe["report"] = report;

  // Units and the cells they stand on.
  std::vector<engine::Vector2> occupied;
  PlayerUnit* hero = board->Player();
  if (hero != nullptr) occupied.push_back(board->CurCellIndex());
  EnemyUnit* enemy = nullptr;
  for (const engine::Ref<EnemyUnit>& ref : board->EnemyPawns()) {
    EnemyUnit* candidate = ref.Get();
    if (candidate == nullptr) continue;
    occupied.push_back(candidate->CellIndex());
    // Keeps the first enemy found and gives it up only when it is a boss and the candidate is not.
    // For a boss followed by two ordinary enemies the first ordinary one is chosen; a boss is used
    // only when there is nothing else.
    if (enemy == nullptr || (enemy->IsBoss() && !candidate->IsBoss())) enemy = candidate;
  }

  // The HUD's buttons hide the floor under them.
  std::vector<engine::Button*> buttons;
  world.FindObjectsOfType(buttons);
  // Projects the cell's world position and tests it against each active button's screen rectangle,
  // widened by 4 on every side: a button at x 100 with width 50 covers 96 to 154. Only that one
  // point is tested, not the cell's whole area.
  const auto underButton = [&](engine::Vector2 cell) {
    const engine::Vector3 screen = camera->WorldToScreenPoint(Board::BoardToWorldPos(cell));
    for (const engine::Button* button : buttons) {
      const auto* rect = button->GetGameObject()->GetComponent<engine::RectTransform>();
      if (rect == nullptr || !button->GetGameObject()->ActiveInHierarchy()) continue;
      const engine::Rect area = rect->ScreenRect();
      if (screen.x >= area.x - 4.0f && screen.x <= area.x + area.width + 4.0f &&
          screen.y >= area.y - 4.0f && screen.y <= area.y + area.height + 4.0f) {
        return true;
      }
    }
    return false;
  };

  // The open cell farthest from every unit.
  float bestDistance = -1.0f;
  engine::Vector2 bestCell{0.0f};
  for (int row = 0; row < board->BoardHeight(); ++row) {
    for (int col = 0; col < board->BoardWidth(); ++col) {
      if (!IsOpenCell(world, mode, row, col)) continue;
      const engine::Vector2 cell(static_cast<float>(row), static_cast<float>(col));
      if (underButton(cell)) continue;
      // A cell is rated by its closest unit: with units 2 and 7 away it scores 2. With no units
      // the large start value stays, and the first open cell wins.
      float nearest = 1e9f;
      for (engine::Vector2 unit : occupied) nearest = std::min(nearest, engine::Distance(cell, unit));
      // The strict comparison keeps the earliest cell in row order on a tie, so the same board
      // gives the same choice.
      if (nearest > bestDistance) {
        bestDistance = nearest;
        bestCell = cell;
      }
    }
  }
  // Rejects both -1, when no cell qualified, and 0, when the best cell is one a unit stands on.
  if (bestDistance > 0.5f) {
    // Both floor colors are listed because the cell's own shade is not worked out here.
    probe["floor"] = Part(*camera, Board::BoardToWorldPos(bestCell),
                          mode == GameMode::Mining
                              ? std::vector<engine::Color>{settings.board.miningFloorColor,
                                                           settings.board.miningFloorAltColor}
                              : std::vector<engine::Color>{settings.board.floorColor,
                                                           settings.board.floorAltColor});
  }
  if (hero != nullptr) {
    const engine::Transform* self = hero->GetTransform();
    // The offsets are in the hero's local space, so the point follows the hero as it moves and
    // turns. Each mode has its own offset and color.
    probe["hero"] = mode == GameMode::Mining
                        ? Part(*camera, self->TransformPoint(engine::Vector3(0.3f, 0.27f, -0.1f)),
                               {settings.hero.drillBodyColor})
                        : Part(*camera, self->TransformPoint(engine::Vector3(0.0f, 0.3f, -0.22f)),
                               {settings.hero.bodyColor});
  }
  if (enemy != nullptr) {
    const engine::Transform* self = enemy->GetTransform();
    // The color depends on the mode and on whether the chosen enemy is a boss, while the offset
    // depends on the mode alone.
    probe["enemy"] = mode == GameMode::Mining
                         ? Part(*camera, self->TransformPoint(engine::Vector3(0.0f, 0.76f, 0.0f)),
                                {enemy->IsBoss() ? settings.enemies.bossStoneColor
                                                 : settings.enemies.stoneColor})
                         : Part(*camera, self->TransformPoint(engine::Vector3(0.0f, 0.3f, 0.32f)),
                                {enemy->IsBoss() ? settings.enemies.bossBagColor
                                                 : settings.enemies.moneyMaterialColor});
  }
  return probe;
}

bool WriteProbe(engine::World& world, const json& report, const std::filesystem::path& file,
                std::string& error) {
  const std::string text = ProbeScreen(world, report).dump(2) + "\n";
  // Folder creation is switched off, so the target folder must already exist. The write's result
  // is returned as it is, with the reason for a failure left to error.
  return engine::WriteFileAtomically(file, text, &error, {.createFolders = false});
}

}  // namespace tessellon
