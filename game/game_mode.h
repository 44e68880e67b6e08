// The play mode every presentation part consults and the game state that gates input.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tessellon::Common {

/// How a level is presented. The stage rule only ever picks Money or Mining.
enum class GameMode : std::int32_t { None = 0, Sabrel = 1, Money = 2, Weapon = 3, Mining = 4 };

/// Where the game stands. Swipes are raised only in InGame.
enum class GameState : std::int32_t { None = 0, InGame = 1, Wait = 2, EndGame = 3 };

/// "None", "Sabrel", "Money", "Weapon", "Mining"; "Unknown" for other values.
[[nodiscard]] constexpr std::string_view GameModeName(GameMode mode) {
  switch (mode) {
    case GameMode::None: return "None";
    case GameMode::Sabrel: return "Sabrel";
    case GameMode::Money: return "Money";
    case GameMode::Weapon: return "Weapon";
    case GameMode::Mining: return "Mining";
  }
  return "Unknown";
}

/// "None", "InGame", "Wait", "EndGame"; "Unknown" for other values.
[[nodiscard]] constexpr std::string_view GameStateName(GameState state) {
  switch (state) {
    case GameState::None: return "None";
    case GameState::InGame: return "InGame";
    case GameState::Wait: return "Wait";
    case GameState::EndGame: return "EndGame";
  }
  return "Unknown";
}

}  // namespace Tessellon::Common
