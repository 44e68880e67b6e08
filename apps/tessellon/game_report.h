// The headless run's result as one JSON object: the game state and shown result, the mode and
// stage, where the hero stands and its levels, what is left of the level, and how long it ran.
#pragma once

#include <optional>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessellon {

/// The state of the registered game manager and its board. Members: "state", "result"
/// ("cleared", "failed" or "none"), "mode", "stage", "cell" [row, column], "heroPosition"
/// [x, y, z], "level", "expectedLevel", "remainEnemies", "swipesMoved", "swipesGiven",
/// "frames" (of the game scene), "deathTimes" (seconds of unscaled time since the game scene
/// was loaded at which each enemy's death showed), and, when given, "loadingFrames" (the frames
/// the loading scene ran before it).
[[nodiscard]] nlohmann::json BuildReport(std::uint64_t frames, int swipesGiven,
                                         const std::vector<double>& deathTimes,
                                         std::optional<std::uint64_t> loadingFrames = std::nullopt);

/// Writes `report` to `target` ("-" for standard output). False with the reason in `error`.
bool WriteReport(const nlohmann::json& report, const std::string& target, std::string& error);

}  // namespace tessellon
