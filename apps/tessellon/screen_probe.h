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

/// {"screen": [w, h], "mode": ..., "floor" | "hero" | "enemy": {"point": [x, y],
/// "colors": ["#rrggbb", ...]}} with points in screen pixels from the bottom left, seen by the
/// main camera; a part that is not on the board is left out.
[[nodiscard]] nlohmann::json ProbeScreen(engine::World& world);

/// Writes ProbeScreen to `file`. False with the reason in `error`.
bool WriteProbe(engine::World& world, const std::filesystem::path& file, std::string& error);

}  // namespace tessellon
