// Where the board's floor, the hero and an enemy are on screen, with the colours they are
// painted in: written next to a screenshot so a test can check that the board is really drawn.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace tessellon {

/// {"screen": [w, h], "mode": ..., "report": report, "floor" | "hero" | "enemy": {"point":
/// [x, y], "colors": ["#rrggbb", ...]}} with points in screen pixels from the bottom left, seen
/// by the main camera; a part that is not on the board is left out, and so are "mode" and
/// "report" before the game scene has its board. `report` is the run's (BuildReport), counted
/// as the headless run counts it.
[[nodiscard]] nlohmann::json ProbeScreen(engine::World& world, const nlohmann::json& report);

/// Writes ProbeScreen to `file`. False with the reason in `error`.
bool WriteProbe(engine::World& world, const nlohmann::json& report,
                const std::filesystem::path& file, std::string& error);

}  // namespace tessellon
