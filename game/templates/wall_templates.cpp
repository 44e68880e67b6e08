// Builds the wall blocks, the outer decorations, the floors and the water. Decorations are
// scattered by a fixed seed so every run shows the same garden and quarry.
#include "game/templates/wall_templates.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/random.h"
#include "game/game_settings.h"
#include "game/templates/model_kit.h"

namespace Tessellon::Common::WallTemplates {
namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using ModelKit::Lit;
using ModelKit::Shape;

// GRID_SIDE is an int; this float copy (20.0) lets the position sums below mix it with fractions
// without a cast each time.
constexpr float SIDE = static_cast<float>(GRID_SIDE);
// The floor is a 10 × 10 plane scaled up; half its side in world units.
constexpr float FLOOR_SCALE = 6.0f;
// An unscaled plane reaches 5 units from its centre, so this is 5 × 6 = 30 and the floor measures
// 60 × 60. Both the checker pattern and the collider take their size from it, which keeps them
// matched to the plane.
constexpr float FLOOR_HALF = 5.0f * FLOOR_SCALE;

// A point in the band just outside the grid's left or front edge (the edges a board touches).
Vector3 OutsidePoint(engine::RandomGenerator& random, float nearest, float farthest) {
  // The draws are separate statements because their order fixes the layout: depth, then along,
  // then the choice of edge. Swapping them, or moving them into one argument list with no set
  // order, would shift the whole scatter for the same seed.
  const float depth = random.Range(nearest, farthest);
  // With a farthest of 7 this runs from -7 to 22, so points also fill the corner where the two
  // bands meet and go 2 units past the far end.
  const float along = random.Range(-farthest, SIDE + 2.0f);
  // One coordinate is always -depth, and depth starts at nearest, so however along falls, the
  // point can't land on the grid itself.
  return random.Value() < 0.5f ? Vector3(-depth, 0.0f, along) : Vector3(along, 0.0f, -depth);
}

// `count` decorations made by `make(i, at)` at reproducible points from `nearest` to 7 units
// outside the grid, hidden and appended to `outer`.
template <class Make>
void ScatterDecorations(std::vector<Ref<GameObject>>& outer, std::uint32_t seed, float nearest,
                        int count, Make make) {
  // The generator is local and freshly seeded, so each call repeats the same sequence. It is not
  // handed to make, so changing what a decoration looks like can't move the ones after it.
  engine::RandomGenerator random(seed);
  for (int i = 0; i < count; ++i) {
    // The index goes to make as well, where the callers use it both to choose the kind of
    // decoration and as its variant.
    GameObject* decoration = make(i, OutsidePoint(random, nearest, 7.0f));
    decoration->SetActive(false);
    outer.emplace_back(decoration);
  }
}

GameObject* Tree(Transform* parent, Vector3 at, const GameSettings& s, int variant) {
  // Steps through 1.0, 1.25 and 1.5 as variant goes 0, 1, 2 and then repeats. The parts below are
  // placed as fractions of it, before the group's scale of 1.6 enlarges them all.
  const float height = 1.0f + 0.25f * static_cast<float>(variant % 3);
  GameObject* tree = ModelKit::Group(parent, "Tree", at, Vector3(0.0f, 37.0f * static_cast<float>(variant), 0.0f),
                                     Vector3(1.6f));
  // The centre sits at half of the trunk's own height (0.3 against 0.6 of height), so a mesh one
  // unit tall and centred on its origin stands on the ground at any height.
  Shape(tree->GetTransform(), "Trunk", ModelKit::Prism(6), Vector3(0.0f, height * 0.3f, 0.0f),
        Vector3(0.22f, height * 0.6f, 0.22f), Lit(s.board.trunkColor));
  Shape(tree->GetTransform(), "Crown", ModelKit::Rock(variant), Vector3(0.0f, height * 0.85f, 0.0f),
        Vector3(1.1f, 1.0f, 1.1f), Lit(s.board.hedgeColor));
  // Passes the next variant, so the top does not ask for the same rock as the crown it sits on.
  Shape(tree->GetTransform(), "Top", ModelKit::Rock(variant + 1), Vector3(0.0f, height * 1.2f, 0.0f),
        Vector3(0.7f), Lit(s.board.hedgeTopColor));
  return tree;
}

GameObject* Flowers(Transform* parent, Vector3 at, const GameSettings& s, int variant) {
  GameObject* bush = ModelKit::Group(parent, "Flowers", at, engine::VECTOR3_ZERO, Vector3(1.5f));
  Shape(bush->GetTransform(), "Bush", ModelKit::Rock(variant), Vector3(0.0f, 0.2f, 0.0f),
        Vector3(0.6f, 0.45f, 0.6f), Lit(s.board.hedgeTopColor));
  for (int i = 0; i < 3; ++i) {
    // Gives x = -0.16, 0 and 0.16. The odd index also moves the middle bloom 0.08 along z, so the
    // three don't stand in a straight line.
    const float x = -0.16f + 0.16f * static_cast<float>(i);
    Shape(bush->GetTransform(), "Bloom", ModelKit::Gem(), Vector3(x, 0.46f, 0.08f * static_cast<float>(i % 2)),
          Vector3(0.14f), Lit(i == 1 ? s.board.flowerCenterColor : s.board.flowerColor));
  }
  return bush;
}

GameObject* Boulder(Transform* parent, Vector3 at, const GameSettings& s, int variant) {
  // Variants 0, 1 and 2 give 1.1, 1.45 and 1.8. The remainder keeps its sign in C++, so variant
  // -1, which the first boulder of the mining ridge passes, gives 0.75.
  const float size = 1.1f + 0.35f * static_cast<float>(variant % 3);
  GameObject* rock = ModelKit::Group(parent, "Boulder", at, Vector3(0.0f, 53.0f * static_cast<float>(variant), 0.0f));
  Shape(rock->GetTransform(), "Rock", ModelKit::Rock(variant), Vector3(0.0f, size * 0.35f, 0.0f),
        Vector3(size, size * 0.9f, size), Lit(variant % 2 == 0 ? s.board.rockColor : s.board.rockTopColor));
  return rock;
}

GameObject* Crystal(Transform* parent, Vector3 at, const GameSettings& s, int variant) {
  GameObject* cluster = ModelKit::Group(parent, "Crystals", at);
  for (int i = 0; i < 3; ++i) {
    // The three crystals lean by -20, 0 and 20 degrees about z, while their x runs through -0.14,
    // 0 and 0.14, which fans them out from the middle.
    const float lean = -20.0f + 20.0f * static_cast<float>(i);
    Shape(cluster->GetTransform(), "Crystal", ModelKit::Gem(),
          Vector3(0.14f * static_cast<float>(i - 1), 0.28f, 0.05f * static_cast<float>(variant % 2)),
          Vector3(0.18f, 0.6f - 0.1f * static_cast<float>(i % 2), 0.18f),
          ModelKit::Glow(s.board.crystalColor), Vector3(0.0f, 0.0f, lean));
  }
  return cluster;
}

}  // namespace

engine::TemplateRef CreateWall(const GameSettings& settings) {
  // The settings are captured by copy, so the builder does not depend on how long the caller's
  // reference lives.
  return engine::Template::Create(WALL, [settings](GameObject& root) {
    BuildHedgeBlock(root.GetTransform(), engine::VECTOR3_ZERO, settings, 0);
  });
}

GameObject* BuildHedgeBlock(Transform* parent, Vector3 center, const GameSettings& settings, int variant) {
  GameObject* block = ModelKit::Group(parent, "Hedge", center);
  // Relative to the centre this cube spans -0.5 to 0.38. With the centre at height 0.5, as in the
  // inner grid, it rises from the floor to 0.88.
  Shape(block->GetTransform(), "Leaves", PrimitiveType::Cube, Vector3(0.0f, -0.06f, 0.0f),
        Vector3(1.0f, 0.88f, 1.0f), Lit(settings.board.hedgeColor));
  const float bump = 0.04f * static_cast<float>(variant % 3);
  // Half the bump goes into the centre and all of it into the height, so the underside stays at
  // 0.36, just inside the leaves, while the upper face rises: 0.5 for a bump of 0, 0.58 for 0.08.
  Shape(block->GetTransform(), "Top", PrimitiveType::Cube, Vector3(0.0f, 0.43f + bump * 0.5f, 0.0f),
        Vector3(0.96f, 0.14f + bump, 0.96f), Lit(settings.board.hedgeTopColor));
  return block;
}

GameObject* BuildRockBlock(Transform* parent, Vector3 center, const GameSettings& settings, int variant) {
  // Quarter turns keep the block square to its cell. Variants 0 and 4 share a turn but still ask
  // for different rocks.
  GameObject* block = ModelKit::Group(parent, "Rock", center,
                                      Vector3(0.0f, 90.0f * static_cast<float>(variant % 4), 0.0f));
  Shape(block->GetTransform(), "Boulder", ModelKit::Rock(variant), Vector3(0.0f, -0.05f, 0.0f),
        Vector3(1.4f, 1.15f, 1.4f), Lit(settings.board.rockColor));
  Shape(block->GetTransform(), "Cap", ModelKit::Rock(variant + 1), Vector3(0.1f, 0.38f, -0.05f),
        Vector3(0.6f, 0.4f, 0.6f), Lit(settings.board.rockTopColor));
  return block;
}

std::vector<Ref<GameObject>> BuildInnerGrid(Transform* parent, const GameSettings& settings, bool mining) {
  std::vector<Ref<GameObject>> grid;
  grid.reserve(static_cast<std::size_t>(GRID_SIDE * GRID_SIDE));
  for (int row = 0; row < GRID_SIDE; ++row) {
    for (int col = 0; col < GRID_SIDE; ++col) {
      const Vector3 center(static_cast<float>(col) + 0.5f, 0.5f, static_cast<float>(row) + 0.5f);
      // Modulo 5, a step along the row adds 3 and a step to the next row adds 2, so cells that
      // share an edge never get the same number. Row 1, column 2 gives 13 % 5 = 3.
      const int variant = (row * 7 + col * 3) % 5;
      GameObject* block = mining ? BuildRockBlock(parent, center, settings, variant)
                                 : BuildHedgeBlock(parent, center, settings, variant);
      block->SetActive(false);
      grid.emplace_back(block);
    }
  }
  return grid;
}

std::vector<Ref<GameObject>> BuildOuterNormal(Transform* parent, const GameSettings& settings) {
  std::vector<Ref<GameObject>> outer;
  // A picket fence along the grid's left and front edges, in segments of five pickets.
  const engine::Color fence = settings.board.fenceColor;
  // 20 / 5 + 1 = 5 segments per side, starting at -1, 4, 9, 14 and 19, so the fence runs from -1
  // to 24 and overshoots the grid at both ends.
  for (int segment = 0; segment < GRID_SIDE / 5 + 1; ++segment) {
    for (int side = 0; side < 2; ++side) {
      const float start = -1.0f + 5.0f * static_cast<float>(segment);
      // A run is modelled along its local z. The quarter turn about y points that axis along x, so
      // the same pieces serve the front edge.
      GameObject* run = ModelKit::Group(parent, "Fence", side == 0 ? Vector3(-0.45f, 0.0f, start)
                                                                   : Vector3(start, 0.0f, -0.45f),
                                        Vector3(0.0f, side == 0 ? 0.0f : 90.0f, 0.0f));
      Transform* t = run->GetTransform();
      // Centred at 2.5 with a length of 5, the rail fills exactly one segment and meets the next
      // one end to end.
      Shape(t, "Rail", PrimitiveType::Cube, Vector3(0.0f, 0.32f, 2.5f), Vector3(0.06f, 0.06f, 5.0f), Lit(fence));
      Shape(t, "Rail", PrimitiveType::Cube, Vector3(0.0f, 0.16f, 2.5f), Vector3(0.06f, 0.06f, 5.0f), Lit(fence));
      for (int picket = 0; picket < 5; ++picket) {
        const float z = 0.5f + static_cast<float>(picket);
        Shape(t, "Picket", PrimitiveType::Cube, Vector3(-0.02f, 0.22f, z), Vector3(0.08f, 0.44f, 0.16f), Lit(fence));
        // The 90 degree turn swaps the wedge's x and z, so its 0.16 runs along the fence like the
        // picket's. Its base is at 0.5 - 0.06 = 0.44, the picket's top.
        Shape(t, "Point", ModelKit::Wedge(), Vector3(-0.02f, 0.5f, z), Vector3(0.16f, 0.12f, 0.08f),
              Lit(fence), Vector3(0.0f, 90.0f, 0.0f));
      }
      run->SetActive(false);
      outer.emplace_back(run);
    }
  }
  // Starting at 1.6 leaves the fence at 0.45 free. The lambda may capture by reference because it
  // is only called before ScatterDecorations returns.
  ScatterDecorations(outer, 20240601, 1.6f, settings.board.decorationCount, [&](int i, Vector3 at) {
    return i % 3 == 2 ? Flowers(parent, at, settings, i) : Tree(parent, at, settings, i);
  });
  return outer;
}

std::vector<Ref<GameObject>> BuildOuterMining(Transform* parent, const GameSettings& settings) {
  std::vector<Ref<GameObject>> outer;
  // A ridge of boulders hugging the grid's left and front edges.
  for (int i = -1; i <= GRID_SIDE; ++i) {
    for (int side = 0; side < 2; ++side) {
      // Runs from -0.5 to 20.5, so each side gets 22 boulders and the ridge extends one cell past
      // both ends of the grid.
      const float along = static_cast<float>(i) + 0.5f;
      const Vector3 at = side == 0 ? Vector3(-0.9f, 0.0f, along) : Vector3(along, 0.0f, -0.9f);
      // From i = 0 on, the shift by 3 keeps a boulder's size the same on both sides but swaps its
      // colour: variants 5 and 8 are both 1.8 in size, one odd and one even.
      GameObject* boulder = Boulder(parent, at, settings, i + side * 3);
      boulder->SetActive(false);
      outer.emplace_back(boulder);
    }
  }
  ScatterDecorations(outer, 20240602, 2.2f, settings.board.decorationCount, [&](int i, Vector3 at) {
    return i % 3 == 1 ? Crystal(parent, at, settings, i) : Boulder(parent, at, settings, i);
  });
  return outer;
}

GameObject* BuildFloor(Transform* parent, const char* name, engine::Color a, engine::Color b) {
  GameObject* floor = ModelKit::Group(parent, name);
  // The board puts the floor at x = width / 2; the plane reaches well past a 20 × 20 board.
  Shape(floor->GetTransform(), "Ground", PrimitiveType::Plane, Vector3(0.0f, 0.0f, SIDE * 0.5f),
        Vector3(FLOOR_SCALE, 1.0f, FLOOR_SCALE), ModelKit::Checker(a, b, 2.0f * FLOOR_HALF));
  // The box is 0.5 thick and centred at -0.25, so its upper face lies at height 0, level with the
  // visible plane. It belongs to the floor object and moves with it.
  ModelKit::AddBox(*floor, Vector3(0.0f, -0.25f, SIDE * 0.5f),
                   Vector3(2.0f * FLOOR_HALF, 0.5f, 2.0f * FLOOR_HALF));
  floor->SetActive(false);
  return floor;
}

GameObject* BuildWater(Transform* parent, const GameSettings& settings) {
  // Unlike the floor, the water is centred in x here as well, and it starts half a unit below
  // floor level.
  GameObject* water = ModelKit::Group(parent, "Water", Vector3(SIDE * 0.5f, -0.5f, SIDE * 0.5f));
  Shape(water->GetTransform(), "Surface", PrimitiveType::Plane, engine::VECTOR3_ZERO,
        Vector3(FLOOR_SCALE * 1.2f, 1.0f, FLOOR_SCALE * 1.2f), ModelKit::Clear(settings.board.waterColor));
  water->SetActive(false);
  return water;
}

}  // namespace Tessellon::Common::WallTemplates
