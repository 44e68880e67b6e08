// Reads the report from the game's own accessors; a part that is missing reads as empty.
#include "tessellon/game_report.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/atomic_file.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/game_manager.h"
#include "game/game_mode.h"
#include "game/presentation/main_ui.h"
#include "game/units/player_unit.h"

namespace tessellon {
namespace {

using nlohmann::json;

// Rounded to the shortest decimal that reads back to the float.
double Tidy(float value) { return std::strtod(fmt::format("{}", value).c_str(), nullptr); }

}  // namespace

// The manager, board, hero, world and HUD are looked up once at the top, and each later read
// checks its pointer, so the object has the same members whatever is missing. Without a manager,
// "cell" is [0, 0] and the level and the counts read from the board are 0. Only "loadingFrames"
// can be absent.
json BuildReport(std::uint64_t frames, int swipesGiven, const std::vector<double>& deathTimes,
                 std::optional<std::uint64_t> loadingFrames) {
  using namespace Tessellon::Common;
  json report = json::object();
  GameManager* manager = GameManager::Instance();
  Board* board = manager != nullptr ? manager->GameBoard() : nullptr;
  PlayerUnit* hero = board != nullptr ? board->Player() : nullptr;
  engine::World* world = engine::World::Current();
  MainUI* hud = world != nullptr ? world->FindObjectOfType<MainUI>(true) : nullptr;

  report["state"] = GameStateName(manager != nullptr ? manager->State() : GameState::None);
  std::string result = "none";
  // The clear screen is asked first, so if both screens were showing the result would be
  // "cleared".
  if (hud != nullptr && hud->IsClearShown()) {
    result = "cleared";
  } else if (hud != nullptr && hud->IsFailShown()) {
    result = "failed";
  }
  report["result"] = result;
  report["mode"] = GameModeName(manager != nullptr ? manager->Mode : GameMode::None);
  // A static call, unlike the mode above it: it needs no manager and so has no fallback.
  report["stage"] = GameManager::Stage();
  const engine::Vector2 cell = board != nullptr ? board->CurCellIndex() : engine::VECTOR2_ZERO;
  // Rounded to the nearest whole number, since a plain cast cuts towards zero: 2.9999998 gives 3
  // here, where the cast would give 2.
  report["cell"] = json::array({static_cast<int>(std::lround(cell.x)),
                                static_cast<int>(std::lround(cell.y))});
  const engine::Vector3 position =
      hero != nullptr ? hero->GetTransform()->Position() : engine::VECTOR3_ZERO;
  // A float widened straight to double would show its binary remainder: 0.1f would print as
  // 0.10000000149011612, and through Tidy it prints as 0.1.
  report["heroPosition"] = json::array({Tidy(position.x), Tidy(position.y), Tidy(position.z)});
  report["level"] = hero != nullptr ? hero->Level() : 0;
  report["expectedLevel"] = hero != nullptr ? hero->ExpectedLevel() : 0;
  report["remainEnemies"] = board != nullptr ? board->RemainEnemyCount() : 0;
  report["swipesMoved"] = board != nullptr ? board->SwipesMoved() : 0;
  report["swipesGiven"] = swipesGiven;
  report["frames"] = frames;
  json deaths = json::array();
  // The time is narrowed to float before it is tidied, which drops digits beyond float precision:
  // 12.3456789012 is reported as 12.345679.
  for (double t : deathTimes) deaths.push_back(Tidy(static_cast<float>(t)));
  report["deathTimes"] = std::move(deaths);
  if (loadingFrames) report["loadingFrames"] = *loadingFrames;
  return report;
}

bool WriteReport(const json& report, const std::string& target, std::string& error) {
  const std::string text = report.dump(2) + "\n";
  if (target == "-") {
    // Standard output is buffered, so a failed write may show only at the flush; both results have
    // to be checked before the report counts as written.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      error = "cannot write the report to standard output";
      return false;
    }
    return true;
  }
  std::string reason;
  // The user's path: its folder was checked before the run and is not made now.
  if (!engine::WriteFileAtomically(target, text, &reason, {.createFolders = false})) {
    error = "--report: " + reason;
    return false;
  }
  return true;
}

}  // namespace tessellon
