// The guide pass without a GPU: whose guides it records, how a box becomes line segments, which
// camera draws them, and that recording a warm frame allocates nothing.
#include "engine/render/guide_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/guide_printing.h"
#include "common/test_world.h"
#include "engine/allocation_counter.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/selection.h"
#include "recording_device.h"

namespace {

using engine::Color;
using engine::GuideCommand;
using engine::GuideShape;
using engine::Vector3;

// Draws one line from its own x to x + 1, in its colour unless that is none.
class Marker : public engine::Behaviour, public engine::GuideDrawer {
 public:
  Marker(float x, const Color* color) : _x(x), _color(color) {}
  // Leaves its colour set in the buffer on purpose: the next drawer must still start in white.
  void OnDrawGuidesSelected(engine::GuideBuffer& guides) override {
    if (_color != nullptr) guides.SetColor(*_color);
    guides.DrawLine({_x, 0, 0}, {_x + 1, 0, 0});
  }

 private:
  float _x;
  // Not owned. Null means "set no colour", which lets a test see what the buffer starts with; the
  // tests otherwise pass the addresses of the Color constants.
  const Color* _color;
};

struct GuidePassTest : ::testing::Test {
  engine::GuidePass& Pass() { return engine::GuidePass::Of(*w); }
  engine::Selection& Selected() { return engine::Selection::Of(*w); }
  // Copies the commands out, so the result compares directly with an expected vector and does not
  // change when a later frame records again.
  std::vector<GuideCommand> Recorded() {
    const auto commands = Pass().Guides().Commands();
    return {commands.begin(), commands.end()};
  }

  test::TestWorld w;
};

// The command that a Marker with the same x should leave behind: Line(1, WHITE) runs from (1, 0,
// 0) to (2, 0, 0).
GuideCommand Line(float x, Color color) {
  return GuideCommand{GuideShape::Line, color, {x, 0, 0}, {x + 1, 0, 0}};
}

TEST_F(GuidePassTest, RecordsTheEnabledDrawersOfTheSelectedActiveObjectEachInWhiteFirst) {
  engine::GameObject* grid = w->CreateGameObject("grid");
  grid->AddComponent<Marker>(0.0f, &Color::RED);
  grid->AddComponent<Marker>(1.0f, nullptr);  // starts in white, not in the red left behind
  grid->AddComponent<Marker>(2.0f, &Color::GRAY)->SetEnabled(false);
  engine::GameObject* other = w->CreateGameObject("other");
  other->AddComponent<Marker>(5.0f, nullptr);
  Pass();

  w.driver->RunFrame();
  EXPECT_TRUE(Recorded().empty()) << "nothing is selected";

  Selected().Select(grid);
  w.driver->RunFrame();
  // Commands follow the order in which the components were added, and the disabled third marker is
  // missing.
  EXPECT_EQ(Recorded(), (std::vector{Line(0, Color::RED), Line(1, Color::WHITE)}));

  Selected().Select(other);
  w.driver->RunFrame();
  EXPECT_EQ(Recorded(), std::vector{Line(5, Color::WHITE)});

  other->SetActive(false);
  w.driver->RunFrame();
  EXPECT_TRUE(Recorded().empty()) << "a hidden object shows no guides";

  // The object is shown again first, so the empty result that follows can only come from the
  // disabled pass.
  other->SetActive(true);
  Pass().SetEnabled(false);
  w.driver->RunFrame();
  EXPECT_TRUE(Recorded().empty()) << "a disabled pass records nothing";

  Pass().SetEnabled(true);
  // The pass is enabled again and the object is still selected, so only its destruction can
  // explain the empty recording.
  w->Destroy(other);
  w.driver->RunFrame();
  w.driver->RunFrame();
  EXPECT_TRUE(Recorded().empty()) << "the selected object is gone";
}

TEST(GuideBuffer, ABoxBecomesItsTwelveEdgesAndALineOneSegment) {
  engine::GuideBuffer guides;
  guides.SetColor(Color::RED);
  // Centre and full size, not half size: (1, 2, 3) minus and plus (1, 2, 3) gives the corners (0,
  // 0, 0) and (2, 4, 6) used below.
  guides.DrawWireCube({1, 2, 3}, {2, 4, 6});
  guides.SetColor(Color::GRAY);
  guides.DrawLine({0, 0, 0}, {0, 0, 9});
  ASSERT_EQ(guides.SegmentCount(), 13u);
  std::vector<engine::UiVertex> vertices;
  guides.AppendLineVertices(vertices);
  ASSERT_EQ(vertices.size(), 26u);

  // Every box edge runs along one axis for that axis' full size, between two corners.
  int edgesPerAxis[3] = {0, 0, 0};
  const Vector3 low{0, 0, 0};
  const Vector3 high{2, 4, 6};
  // Two vertices per segment, in drawing order: the box's 12 edges fill 0 to 23, and the separate
  // line is 24 and 25.
  for (std::size_t i = 0; i < 24; i += 2) {
    const Vector3 from = vertices[i].position;
    const Vector3 to = vertices[i + 1].position;
    EXPECT_EQ(vertices[i].color, engine::ToColor32(Color::RED));
    int axes = 0;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_TRUE(from[axis] == low[axis] || from[axis] == high[axis]) << "corner " << i;
      EXPECT_TRUE(to[axis] == low[axis] || to[axis] == high[axis]) << "corner " << i + 1;
      // An edge differs from its start on exactly one axis; a diagonal would count two or three,
      // and a segment without length none. Twelve edges over three axes leave four for each.
      if (from[axis] != to[axis]) {
        ++axes;
        ++edgesPerAxis[axis];
      }
    }
    EXPECT_EQ(axes, 1) << "segment " << i / 2;
  }
  EXPECT_EQ(edgesPerAxis[0], 4);
  EXPECT_EQ(edgesPerAxis[1], 4);
  EXPECT_EQ(edgesPerAxis[2], 4);
  EXPECT_EQ(vertices[25].position, Vector3(0, 0, 9));
  EXPECT_EQ(vertices[24].color, engine::ToColor32(Color::GRAY));

  // Clearing resets the colour as well as the commands; otherwise a colour from one recording
  // would leak into the next.
  guides.Clear();
  EXPECT_TRUE(guides.Empty());
  EXPECT_EQ(guides.GetColor(), Color::WHITE);
}

TEST_F(GuidePassTest, DrawsAfterTheSceneOfTheChosenCameraOnly) {
  test::RecordingDevice device;
  engine::RenderSystem::Of(*w).SetDevice(&device);
  // Depth sets the drawing order: the game camera at 0 comes before the scene view at 1. The clear
  // counts below rely on this.
  const auto camera = [this](const char* name, float depth, bool main) {
    engine::GameObject* object = w->CreateGameObject(name);
    auto* c = object->AddComponent<engine::Camera>();
    c->SetDepth(depth);
    c->SetIsMain(main);
    return c;
  };
  engine::Camera* game = camera("game", 0.0f, true);
  engine::Camera* sceneView = camera("scene view", 1.0f, false);
  // Moved away from the game camera, so the two have different matrices and the matrix check can
  // tell which one was used.
  sceneView->GetTransform()->SetPosition({0, 5, -5});
  engine::GameObject* grid = w->CreateGameObject("grid");
  grid->AddComponent<Marker>(0.0f, nullptr);
  Selected().Select(grid);

  struct Case {
    const char* name;
    engine::Camera* chosen;
    bool depthTest;
    engine::Camera* drawnWith;
  };
  const Case cases[] = {
      {"by default the main camera", nullptr, true, game},
      {"the chosen camera, over everything", sceneView, false, sceneView},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pass().SetCamera(c.chosen);
    Pass().SetDepthTest(c.depthTest);
    EXPECT_EQ(Pass().ActiveCamera(), c.drawnWith);
    // Empties the journal, so the counts below cover this one frame only.
    device.Reset();
    w.driver->RunFrame();
    const std::string drawn = fmt::format("lines 1 {}", c.depthTest);
    ASSERT_EQ(std::count(device.journal.begin(), device.journal.end(), drawn), 1);
    // After the clear of its camera's viewport, before the next camera's target.
    const auto at = std::find(device.journal.begin(), device.journal.end(), drawn);
    const auto clears = std::count(device.journal.begin(), at, "clear color depth");
    // Each camera clears before it draws. Guides of the first camera therefore follow one clear,
    // and those of the second follow two.
    EXPECT_EQ(clears, c.drawnWith == game ? 1 : 2);
    const engine::Matrix4x4 expected =
        c.drawnWith->ProjectionMatrix() * c.drawnWith->WorldToCameraMatrix();
    EXPECT_EQ(device.lineMatrix, expected);
    ASSERT_EQ(device.lines.size(), 2u);
    EXPECT_EQ(device.lines[1].position, Vector3(1, 0, 0));
  }

  // A chosen camera that is gone hands the guides back to the main camera.
  Pass().SetCamera(sceneView);
  // The pass still has this camera as its choice, so it must notice that it is gone instead of
  // handing out a stale pointer.
  w->DestroyImmediate(sceneView->GetGameObject());
  EXPECT_EQ(Pass().ActiveCamera(), game);
}

// A rule-breaking drawer that destroys its own object ends the walk without touching freed
// memory (the sanitizer build checks it), and the next frame records nothing.
class SelfDestroyer : public engine::Behaviour, public engine::GuideDrawer {
  void OnDrawGuidesSelected(engine::GuideBuffer& guides) override {
    // Drawn before the destruction, so the single recorded command shows that the walk got this
    // far.
    guides.DrawLine({}, {1, 1, 1});
    GetWorld().DestroyImmediate(GetGameObject());
  }
};

TEST_F(GuidePassTest, ADrawerDestroyingItsObjectEndsTheWalk) {
  engine::GameObject* object = w->CreateGameObject("doomed");
  object->AddComponent<SelfDestroyer>();
  object->AddComponent<Marker>(3.0f, nullptr);
  Selected().Select(object);
  Pass().Record();
  // Only the doomed drawer's own line: the marker after it went with the object and must not be
  // called.
  EXPECT_EQ(Recorded().size(), 1u);
  EXPECT_EQ(Selected().ActiveGameObject(), nullptr);
  Pass().Record();
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(GuidePassTest, RecordingAWarmFrameAllocatesNothing) {
  // Without the hooks nothing would be counted, and a difference of zero would prove nothing.
  if (!engine::AllocationCounter::IsInstalled()) {
    GTEST_SKIP() << "the allocation hooks are not linked into this executable";
  }
  engine::GameObject* grid = w->CreateGameObject("grid");
  for (int i = 0; i < 40; ++i) grid->AddComponent<Marker>(static_cast<float>(i), &Color::GRAY);
  Selected().Select(grid);
  // The first recordings may allocate while the buffers grow to fit 40 commands. Counting starts
  // only after that.
  for (int warm = 0; warm < 2; ++warm) Pass().Record();
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (int frame = 0; frame < 10; ++frame) Pass().Record();
  EXPECT_EQ(engine::AllocationCounter::Count() - before, 0u);
  // Guards against an empty success: all 40 lines were still recorded. It also shows that each
  // Record starts afresh, as twelve recordings added together would give 480.
  EXPECT_EQ(Pass().Guides().Commands().size(), 40u);
}

}  // namespace
