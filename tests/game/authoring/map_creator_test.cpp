// The authoring grid's guides, exactly as the guide pass records them while the grid is
// selected, and the sizes that keep GridSize in step.
#include "game/authoring/map_creator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/guide_printing.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/render/guide_pass.h"
#include "engine/selection.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Color;
using engine::GuideCommand;
using engine::GuideShape;
using engine::Vector2;
using engine::Vector3;

// For a line the two vectors are its end points. A box puts its centre and its full size into the
// same two slots.
GuideCommand Line(Vector3 from, Vector3 to) {
  return GuideCommand{GuideShape::Line, Color::GRAY, from, to};
}
GuideCommand Box(Color color, Vector3 center, Vector3 size) {
  return GuideCommand{GuideShape::WireBox, color, center, size};
}

// Selects the grid's object up front, since the guides are recorded only while it is selected.
// Each test starts with a fresh world and the default sizes.
struct MapCreatorTest : ::testing::Test {
  void SetUp() override {
    engine::GameObject* root = w->CreateGameObject("Map_Creator");
    creator = root->AddComponent<tc::Map_Creator>();
    engine::Selection::Of(*w).Select(root);
  }
  // Runs a frame before reading, so a change made just before the call is already in the result.
  // The commands are copied out, which keeps the returned list independent of later frames.
  std::vector<GuideCommand> Guides() {
    w.driver->RunFrame();
    const auto commands = engine::GuidePass::Of(*w).Guides().Commands();
    return {commands.begin(), commands.end()};
  }

  test::TestWorld w;
  tc::Map_Creator* creator = nullptr;
};

// Six tiles need only five inner lines each way, at 1 to 5; the edges at 0 and 6 belong to the
// outline. The vectors are compared element by element, so the drawing order counts: lines along
// x, then lines along z, then the box.
TEST_F(MapCreatorTest, ASixBySixMapDrawsFiveGreyLinesEachWayThenTheWhiteOutline) {
  EXPECT_EQ(creator->MapSize(), Vector2(6, 6));
  EXPECT_EQ(creator->TileScale(), Vector2(1, 1));
  EXPECT_EQ(creator->GridSize(), Vector2(6, 6));
  EXPECT_EQ(Guides(), (std::vector{
                          Line({0, 0, 1}, {6, 0, 1}),
                          Line({0, 0, 2}, {6, 0, 2}),
                          Line({0, 0, 3}, {6, 0, 3}),
                          Line({0, 0, 4}, {6, 0, 4}),
                          Line({0, 0, 5}, {6, 0, 5}),
                          Line({1, 0, 0}, {1, 0, 6}),
                          Line({2, 0, 0}, {2, 0, 6}),
                          Line({3, 0, 0}, {3, 0, 6}),
                          Line({4, 0, 0}, {4, 0, 6}),
                          Line({5, 0, 0}, {5, 0, 6}),
                          Box(Color::WHITE, {3, 0, 3}, {6, 0, 6}),
                      }));
}

TEST_F(MapCreatorTest, OtherSizesScaleTheLinesAndTheOutline) {
  struct Case {
    const char* name;
    Vector2 mapSize;
    Vector2 tileScale;
    std::vector<GuideCommand> expected;
  };
  // In the first case 3 × 2 tiles of 2 × 0.5 make a 6 × 1 grid, with one line at z = 0.5, two at x
  // = 2 and x = 4, and the box centred on (3, 0, 0.5). In the last, 2.5 tiles give a line at x = 1
  // but none at x = 2, while the box is the full 2.5 wide.
  const Case cases[] = {
      {"3 across, 2 down, wide flat tiles",
       {3, 2},
       {2, 0.5f},
       {Line({0, 0, 0.5f}, {6, 0, 0.5f}), Line({2, 0, 0}, {2, 0, 1}), Line({4, 0, 0}, {4, 0, 1}),
        Box(Color::WHITE, {3, 0, 0.5f}, {6, 0, 1})}},
      {"a single tile has the outline only", {1, 1}, {1, 1},
       {Box(Color::WHITE, {0.5f, 0, 0.5f}, {1, 0, 1})}},
      {"a part tile adds no line but widens the outline",
       {2.5f, 1},
       {1, 1},
       {Line({1, 0, 0}, {1, 0, 1}), Box(Color::WHITE, {1.25f, 0, 0.5f}, {2.5f, 0, 1})}},
  };
  // The cases share one grid, so each sets both sizes and nothing carries over from the case
  // before. GridSize is read only after both setters have run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(creator->SetTileScale(c.tileScale));
    ASSERT_TRUE(creator->SetMapSize(c.mapSize));
    EXPECT_EQ(creator->GridSize(), c.mapSize * c.tileScale);
    EXPECT_EQ(Guides(), c.expected);
  }
}

TEST_F(MapCreatorTest, TheBrushsRedBoxStandsOnTheFloorUnderTheBrushAfterTheGrid) {
  // A single tile has no inner lines, which leaves just the outline ahead of the brush's box.
  ASSERT_TRUE(creator->SetMapSize({1, 1}));
  engine::GameObject* brushObject = w->CreateGameObject("Brush");
  brushObject->GetTransform()->SetPosition({4.5f, 7.0f, 2.5f});  // its height plays no part
  auto* brush = brushObject->AddComponent<tc::TileBrush>();
  // The size's x and y become the box's extent along x and z; its height is the brush's constant.
  brush->BrushSize = {2, 3};
  creator->SetBrush(brush);
  EXPECT_EQ(Guides(), (std::vector{
                          Box(Color::WHITE, {0.5f, 0, 0.5f}, {1, 0, 1}),
                          Box(Color::RED, {4.5f, 0.5f, 2.5f}, {2, tc::TileBrush::BRUSH_HEIGHT, 3}),
                      }));

  // The creator is not told to let go of the brush. Its accessor has to give null straight after
  // the destruction, before another frame runs.
  w->DestroyImmediate(brushObject);
  EXPECT_EQ(creator->Brush(), nullptr);
  EXPECT_EQ(Guides().size(), 1u) << "a brush that is gone draws nothing";
}

TEST_F(MapCreatorTest, SizesThatAreNoBoardAreRefusedAndChangeNothing) {
  // NaN makes every ordered comparison false, so a check written only as "too small or too large"
  // would let it through.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  // These sizes differ from the defaults, so a refusal that reset the grid instead of leaving it
  // alone would show.
  ASSERT_TRUE(creator->SetMapSize({7, 5}));
  ASSERT_TRUE(creator->SetTileScale({2, 1}));
  struct Case {
    Vector2 value;
    bool mapSize;  // else the tile scale
  };
  const Case cases[] = {
      {{0, 5}, true},   {{7, 0.5f}, true}, {{21, 5}, true}, {{-3, 5}, true},
      {{nan, 5}, true}, {{7, inf}, true},  {{0, 1}, false}, {{1, -1}, false},
      {{nan, 1}, false}, {{inf, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mapSize ? "map size " : "tile scale ") << c.value.x
                                    << ", " << c.value.y);
    // A new capture for each case, so the expected count of 1 covers this call alone. The prefix
    // also tells which of the two setters complained.
    test::LogCapture log;
    EXPECT_FALSE(c.mapSize ? creator->SetMapSize(c.value) : creator->SetTileScale(c.value));
    EXPECT_EQ(log.Count(engine::LogType::Error,
                        c.mapSize ? "[Map_Creator - SetMapSize]" : "[Map_Creator - SetTileScale]"),
              1);
    EXPECT_EQ(creator->MapSize(), Vector2(7, 5));
    EXPECT_EQ(creator->TileScale(), Vector2(2, 1));
    // Still 7 × 2 by 5 × 1, so a refused size does not leak into the derived one.
    EXPECT_EQ(creator->GridSize(), Vector2(14, 5));
  }
  // The upper limit is inclusive: 20 passes here, while 21 is refused above.
  EXPECT_TRUE(creator->SetMapSize({20, 20})) << "the largest board";
}

}  // namespace
