// The authoring grid: its sizes and the guides drawn while it is selected.
#include "game/authoring/map_creator.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/log.h"
#include "game/level/level_file.h"

namespace Tessellon::Common {

// Keeps the map size, the tile scale and their product in step, and draws the grid from them. Both
// setters check their input before storing anything and leave through this one refusal, so a
// rejected value changes none of the three.
bool Map_Creator::Refuse(std::string_view method, std::string_view what,
                         engine::Vector2 value) const {
  engine::Debug::LogError(
      fmt::format("[Map_Creator - {}] ({}, {}) refused: {}", method, value.x, value.y, what));
  return false;
}

bool Map_Creator::SetMapSize(engine::Vector2 mapSize) {
  const auto side = [](float v) {
    // Fractions pass: a width of 6.5 is stored as it is, while the drawing counts 6 columns.
    return std::isfinite(v) && v >= 1.0f && v <= static_cast<float>(LevelFile::MAX_SIDE);
  };
  if (!side(mapSize.x) || !side(mapSize.y)) {
    return Refuse("SetMapSize",
                  fmt::format("each side must be from 1 to {} tiles", LevelFile::MAX_SIDE),
                  mapSize);
  }
  _mapSize = mapSize;
  // Multiplied side by side: 7 by 5 tiles at a scale of 2 by 1 give a grid of 14 by 5.
  _gridSize = _mapSize * _tileScale;
  return true;
}

bool Map_Creator::SetTileScale(engine::Vector2 tileScale) {
  const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(tileScale.x) || !positive(tileScale.y)) {
    return Refuse("SetTileScale", "each side must be a positive number", tileScale);
  }
  _tileScale = tileScale;
  _gridSize = _mapSize * _tileScale;
  return true;
}

void Map_Creator::Awake() { (void)engine::GuidePass::Of(GetWorld()); }

void Map_Creator::OnDrawGuidesSelected(engine::GuideBuffer& guides) {
  DrawGrid(guides);
  if (const TileBrush* brush = Brush()) brush->Draw(guides);
}

void Map_Creator::DrawGrid(engine::GuideBuffer& guides) const {
  guides.SetColor(engine::Color::GRAY);
  const int rows = static_cast<int>(_mapSize.y);
  const int columns = static_cast<int>(_mapSize.x);
  // Six rows give five lines, at 1 to 5 tile heights; a single row gives none.
  for (int i = 1; i < rows; ++i) {
    const float z = _tileScale.y * static_cast<float>(i);
    guides.DrawLine({0.0f, 0.0f, z}, {_gridSize.x, 0.0f, z});
  }
  for (int i = 1; i < columns; ++i) {
    const float x = _tileScale.x * static_cast<float>(i);
    guides.DrawLine({x, 0.0f, 0.0f}, {x, 0.0f, _gridSize.y});
  }
  // Only the inner lines come from the loops; the outline is the box.
  guides.SetColor(engine::Color::WHITE);
  // The box takes a centre and a size, so a 6 by 6 grid is centred at (3, 0, 3) and starts at the
  // origin.
  guides.DrawWireCube({_gridSize.x / 2.0f, 0.0f, _gridSize.y / 2.0f},
                      {_gridSize.x, 0.0f, _gridSize.y});
}

}  // namespace Tessellon::Common
