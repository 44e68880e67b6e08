// The board's surroundings: the wall blocks of the inner grid (hedges for the normal modes,
// boulders for the mining mode), the decorations outside the grid (a picket fence with trees
// and flowers, or rock walls with crystals), the floors and the water.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/template.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Tessellon::Common {

struct GameSettings;

namespace WallTemplates {

inline constexpr const char* WALL = "Wall";
/// Cells along each side of the inner wall grid.
inline constexpr int GRID_SIDE = 20;

/// "Wall": one hedge block, the wall pool's template.
[[nodiscard]] engine::TemplateRef CreateWall(const GameSettings& settings);

/// One inner block filling a cell from the floor to height 1, centred at `center` under
/// `parent`; `variant` varies the look from block to block.
engine::GameObject* BuildHedgeBlock(engine::Transform* parent, engine::Vector3 center,
                                    const GameSettings& settings, int variant);
engine::GameObject* BuildRockBlock(engine::Transform* parent, engine::Vector3 center,
                                   const GameSettings& settings, int variant);

/// A 20 × 20 grid of blocks in row-major order: entry r × 20 + c is centred at
/// (c + 0.5, 0.5, r + 0.5). Every block starts hidden.
std::vector<engine::Ref<engine::GameObject>> BuildInnerGrid(engine::Transform* parent,
                                                            const GameSettings& settings,
                                                            bool mining);
/// The decorations around the outside of the grid, each a separate object, all hidden.
std::vector<engine::Ref<engine::GameObject>> BuildOuterNormal(engine::Transform* parent,
                                                              const GameSettings& settings);
std::vector<engine::Ref<engine::GameObject>> BuildOuterMining(engine::Transform* parent,
                                                              const GameSettings& settings);

/// A checkered floor with a static collider, large enough for any board when the board puts
/// the floor object at x = width / 2; hidden.
engine::GameObject* BuildFloor(engine::Transform* parent, const char* name, engine::Color a,
                               engine::Color b);
/// The water surface that rises around a cleared mining board; hidden.
engine::GameObject* BuildWater(engine::Transform* parent, const GameSettings& settings);

}  // namespace WallTemplates
}  // namespace Tessellon::Common
