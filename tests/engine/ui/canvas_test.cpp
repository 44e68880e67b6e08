// Canvases: the scale factor, screen-space placement, geometry built in hierarchy order and
// rebuilt only on change, and drawing through the render system's hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "common/log_capture.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/billboard.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "ui_scene.h"

namespace {

using engine::Canvas;
using engine::CanvasScaler;
using engine::Color;
using engine::Color32;
using engine::Image;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

struct ScalerCase {
  Vector2 reference;
  Vector2 screen;
  float match;
  float factor;
};

class CanvasScalerFactorTest : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(CanvasScalerFactorTest, BlendsWidthAndHeightFitInLogSpace) {
  test::UiScene scene;
  auto* scaler = scene.MakeCanvas()->GetGameObject()->AddComponent<CanvasScaler>();
  scaler->SetReferenceResolution(GetParam().reference);
  scaler->SetMatchWidthOrHeight(GetParam().match);
  EXPECT_NEAR(scaler->ComputeScaleFactor(GetParam().screen), GetParam().factor, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScalerFactorTest,
    ::testing::Values(ScalerCase{{1080, 1920}, {540, 960}, 0.0f, 0.5f},
                      ScalerCase{{1080, 1920}, {540, 960}, 1.0f, 0.5f},
                      ScalerCase{{1080, 1920}, {1080, 1080}, 0.0f, 1.0f},
                      ScalerCase{{1080, 1920}, {1080, 1080}, 1.0f, 0.5625f},
                      // Halfway in log space: the geometric mean, not the arithmetic one.
                      ScalerCase{{1080, 1920}, {1080, 1080}, 0.5f, 0.75f},
                      ScalerCase{{800, 600}, {1600, 600}, 0.5f, 1.41421356f}));

TEST(CanvasLayout, ReferenceLayoutFitsASmallerScreen) {
  test::UiScene scene(540, 960);
  Canvas* canvas = scene.MakeCanvas();
  auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
  scaler->SetReferenceResolution(Vector2(1080, 1920));

  RectTransform* full = scene.MakeRect("Full", canvas, {});
  full->SetAnchors(Vector2(0, 0), Vector2(1, 1));
  full->SetSizeDelta(Vector2(0, 0));
  full->SetAnchoredPosition(Vector2(0, 0));
  // 200 × 100 reference units, 40 in from the top-right corner.
  RectTransform* corner = scene.MakeRect("Corner", full, {});
  corner->SetAnchors(Vector2(1, 1), Vector2(1, 1));
  corner->SetPivot(Vector2(1, 1));
  corner->SetSizeDelta(Vector2(200, 100));
  corner->SetAnchoredPosition(Vector2(-40, -40));

  scene.Ui().UpdateCanvases();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  EXPECT_EQ(full->Rect().Size(), Vector2(1080, 1920));
  const Rect fullPixels = full->ScreenRect();
  EXPECT_NEAR(fullPixels.x, 0.0f, 1e-3f);
  EXPECT_NEAR(fullPixels.y, 0.0f, 1e-3f);
  EXPECT_NEAR(fullPixels.width, 540.0f, 1e-3f);
  EXPECT_NEAR(fullPixels.height, 960.0f, 1e-3f);
  const Rect cornerPixels = corner->ScreenRect();
  EXPECT_NEAR(cornerPixels.x, 540.0f - 20.0f - 100.0f, 1e-3f);
  EXPECT_NEAR(cornerPixels.y, 960.0f - 20.0f - 50.0f, 1e-3f);
  EXPECT_NEAR(cornerPixels.width, 100.0f, 1e-3f);
  EXPECT_NEAR(cornerPixels.height, 50.0f, 1e-3f);

  // The screen turns: the canvas follows at the next update.
  scene.world->GetScreen().width = 1080;
  scene.world->GetScreen().height = 1920;
  scene.Ui().UpdateCanvases();
  EXPECT_NEAR(corner->ScreenRect().x, 1080.0f - 40.0f - 200.0f, 1e-3f);
}

// Reference resolutions at the ends of the float range. The factor's log-space blend overflows
// (infinity − infinity is NaN), and a NaN scale used to give the canvas a rectangle that never
// settles. Now the factor stays finite and positive and the layout stays on finite rectangles;
// a reference that is not a finite size is refused outright.
TEST(CanvasLayout, ExtremeReferenceResolutionsLayOutOnFiniteRectangles) {
  constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
  constexpr float INFINITE = std::numeric_limits<float>::infinity();
  struct Extreme {
    Vector2 reference;
    bool refused;
  };
  for (const Extreme extreme : {Extreme{{3.4e38f, 3.4e38f}, false}, Extreme{{1e-38f, 1e-38f}, false},
                                Extreme{{1e-45f, FLOAT_MAX}, false}, Extreme{{INFINITE, 1920}, true},
                                Extreme{{std::numeric_limits<float>::quiet_NaN(), 1920}, true}}) {
    test::UiScene scene(1080, 1920);
    test::LogCapture log;
    Canvas* canvas = scene.MakeCanvas();
    auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution(extreme.reference);
    EXPECT_EQ(log.Count(engine::LogType::Error, "reference resolution"), extreme.refused ? 1 : 0);
    if (extreme.refused) {
      EXPECT_EQ(scaler->ReferenceResolution(), Vector2(1080, 1920));
    }

    // As wide as the reference layout, like a banner across the top of the screen.
    RectTransform* banner = scene.MakeRect("Banner", canvas, {});
    banner->SetAnchors(Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f));
    banner->SetPivot(Vector2(0.5f, 0.5f));
    banner->SetSizeDelta(Vector2(scaler->ReferenceResolution().x, 100.0f));
    banner->SetAnchoredPosition(Vector2(0.0f, -100.0f));
    RectTransform* fill = scene.MakeRect("Fill", banner, {});
    fill->SetAnchors(Vector2(0, 0), Vector2(1, 1));
    fill->SetSizeDelta(Vector2(0, 0));
    scene.Driver().RunFrame();
    scene.Driver().RunFrame();

    const float factor = canvas->ScaleFactor();
    EXPECT_TRUE(std::isfinite(factor) && factor > 0.0f) << factor;
    for (const RectTransform* rect : {canvas->GetRectTransform(), banner, fill}) {
      const Rect r = rect->Rect();
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
                  std::isfinite(r.height))
          << rect->GetGameObject()->Name() << " under a reference of " << extreme.reference.x
          << " x " << extreme.reference.y;
    }
  }
}

/// Reads a widget's width in Start, as views do when they set themselves up.
class WidthReader : public engine::Behaviour {
 public:
  RectTransform* target = nullptr;
  float widthAtStart = -1.0f;

 protected:
  void Start() override { widthAtStart = target->Rect().width; }
};

TEST(CanvasLayout, NewScreenCanvasesMeasureAgainstTheScreenBeforeTheFirstUpdate) {
  test::UiScene scene(540, 960);  // no event system: the first layout pass is after Start
  Canvas* canvas = scene.MakeCanvas();
  canvas->GetGameObject()->AddComponent<CanvasScaler>();  // 1080 × 1920 reference
  RectTransform* viewport = scene.MakeRect("Viewport", canvas, {});
  viewport->SetAnchors(Vector2(0, 0), Vector2(1, 1));
  viewport->SetSizeDelta(Vector2(-80, 0));
  auto* reader = scene.world->CreateGameObject("View")->AddComponent<WidthReader>();
  reader->target = viewport;
  scene.Driver().RunFrame();
  EXPECT_FLOAT_EQ(reader->widthAtStart, 1000.0f);

  // A layout forced right after building a canvas sees the screen too.
  Canvas* popup = scene.MakeCanvas("Popup");
  popup->GetGameObject()->AddComponent<CanvasScaler>();
  RectTransform* panel = scene.MakeRect("Panel", popup, {});
  panel->SetAnchors(Vector2(0, 0), Vector2(1, 0));
  panel->SetSizeDelta(Vector2(-80, 100));
  scene.Ui().ForceRebuildLayoutImmediate(*panel);
  EXPECT_FLOAT_EQ(panel->Rect().width, 1000.0f);
}

/// Three images: A with child B, then A's sibling C; distinct colours tell their quads apart.
class CanvasGeometryTest : public ::testing::Test {
 public:
  CanvasGeometryTest() {
    canvas = scene.MakeCanvas();
    a = scene.Make<Image>("A", canvas, {0, 0, 100, 100});
    b = scene.Make<Image>("B", a, {10, 10, 20, 20});
    c = scene.Make<Image>("C", canvas, {50, 50, 100, 100});
    a->SetColor(Color::RED);
    b->SetColor(Color::GREEN);
    c->SetColor(Color::BLUE);
    scene.Driver().RunFrame();
  }

  /// The colour of each quad of the canvas mesh, in drawing order.
  std::vector<Color32> QuadColors() const {
    std::vector<Color32> colors;
    const auto& vertices = canvas->Mesh().vertices;
    for (std::size_t i = 0; i + 3 < vertices.size(); i += 4) colors.push_back(vertices[i].color);
    return colors;
  }

  test::UiScene scene;
  Canvas* canvas = nullptr;
  Image* a = nullptr;
  Image* b = nullptr;
  Image* c = nullptr;
};

constexpr Color32 RED32{255, 0, 0, 255};
constexpr Color32 GREEN32{0, 255, 0, 255};
constexpr Color32 BLUE32{0, 0, 255, 255};

TEST_F(CanvasGeometryTest, DrawsParentsBeforeChildrenAndSiblingsInOrder) {
  EXPECT_EQ(QuadColors(), (std::vector<Color32>{RED32, GREEN32, BLUE32}));
  // Canvas space is the canvas's local space: its rectangle is centred on the screen.
  const Vector3 firstCorner = canvas->Mesh().vertices[4].position;  // B's bottom-left
  EXPECT_NEAR(firstCorner.x, -540.0f + 10.0f, 1e-3f);
  EXPECT_NEAR(firstCorner.y, -960.0f + 10.0f, 1e-3f);

  c->GetTransform()->SetAsFirstSibling();
  scene.Driver().RunFrame();
  EXPECT_EQ(QuadColors(), (std::vector<Color32>{BLUE32, RED32, GREEN32}));
}

TEST_F(CanvasGeometryTest, RebuildsOnlyWhenSomethingChanged) {
  const auto built = canvas->BuildCount();
  scene.Driver().RunFrames(3);
  EXPECT_EQ(canvas->BuildCount(), built);

  struct Change {
    const char* what;
    void (*apply)(CanvasGeometryTest&);
  };
  const Change changes[] = {
      {"colour", [](CanvasGeometryTest& fixture) { fixture.b->SetColor(Color::WHITE); }},
      {"size", [](CanvasGeometryTest& fixture) {
         fixture.b->GetRectTransform()->SetSizeDelta(Vector2(30, 30));
       }},
      {"moved by its Transform", [](CanvasGeometryTest& fixture) {
         fixture.a->GetTransform()->SetLocalScale(Vector3(2, 2, 1));
       }},
      {"hidden", [](CanvasGeometryTest& fixture) { fixture.c->GetGameObject()->SetActive(false); }},
      {"disabled", [](CanvasGeometryTest& fixture) { fixture.b->SetEnabled(false); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const auto before = canvas->BuildCount();
    change.apply(*this);
    scene.Driver().RunFrame();
    EXPECT_EQ(canvas->BuildCount(), before + 1);
    scene.Driver().RunFrame();
    EXPECT_EQ(canvas->BuildCount(), before + 1);
  }
  EXPECT_EQ(QuadColors(), (std::vector<Color32>{RED32}));
}

// A tree that did not change is passed over; each kind of change brings a pass, and the
// geometry it builds is what a pass over the whole tree would give.
TEST_F(CanvasGeometryTest, PassesOverATreeThatDidNotChange) {
  scene.Driver().RunFrames(2);
  const auto settled = canvas->PassCount();
  scene.Driver().RunFrames(3);
  EXPECT_EQ(canvas->PassCount(), settled);

  struct Change {
    const char* what;
    void (*apply)(CanvasGeometryTest&);
    std::vector<Color32> quads;  // afterwards
  };
  constexpr Color32 WHITE32{255, 255, 255, 255};
  constexpr Color32 HALF_RED32{255, 0, 0, 128};
  const Change changes[] = {
      // Changed and changed back within a frame: the tree changed, the picture did not.
      {"tint",
       [](CanvasGeometryTest& f) {
         f.b->SetTintColor(Color::RED);
         f.b->SetTintColor(Color::WHITE);
       },
       {RED32, GREEN32, BLUE32}},
      {"colour", [](CanvasGeometryTest& f) { f.c->SetColor(Color::WHITE); },
       {RED32, GREEN32, WHITE32}},
      {"group alpha",
       [](CanvasGeometryTest& f) {
         f.a->GetGameObject()->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
       },
       {HALF_RED32, Color32{0, 255, 0, 128}, WHITE32}},
      {"sibling order", [](CanvasGeometryTest& f) { f.c->GetTransform()->SetAsFirstSibling(); },
       {WHITE32, HALF_RED32, Color32{0, 255, 0, 128}}},
      {"moved out", [](CanvasGeometryTest& f) { f.b->GetTransform()->SetParent(nullptr); },
       {WHITE32, HALF_RED32}},
      {"moved in", [](CanvasGeometryTest& f) { f.b->GetTransform()->SetParent(f.c->GetTransform()); },
       {WHITE32, GREEN32, HALF_RED32}},
      {"new child", [](CanvasGeometryTest& f) { f.scene.Make<Image>("D", f.canvas, {0, 0, 5, 5}); },
       {WHITE32, GREEN32, HALF_RED32, WHITE32}},
      {"destroyed", [](CanvasGeometryTest& f) { f.scene.world->Destroy(f.a->GetGameObject()); },
       {WHITE32, GREEN32, WHITE32}},
      {"hidden", [](CanvasGeometryTest& f) { f.b->GetGameObject()->SetActive(false); },
       {WHITE32, WHITE32}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const auto before = canvas->PassCount();
    change.apply(*this);
    scene.Driver().RunFrames(3);
    EXPECT_GT(canvas->PassCount(), before);
    EXPECT_EQ(QuadColors(), change.quads);
    const auto after = canvas->PassCount();
    scene.Driver().RunFrames(2);
    EXPECT_EQ(canvas->PassCount(), after);
  }
  // A layout step that moves the rectangle of an object: the moved quad follows.
  const Vector3 corner = canvas->Mesh().vertices[0].position;
  c->GetRectTransform()->SetAnchoredPosition(Vector2(60, 50));
  scene.Driver().RunFrame();
  EXPECT_FLOAT_EQ(canvas->Mesh().vertices[0].position.x, corner.x + 10.0f);
}

TEST_F(CanvasGeometryTest, CanvasGroupAlphaMultipliesTheSubtree) {
  auto* group = a->GetGameObject()->AddComponent<engine::CanvasGroup>();
  group->SetAlpha(0.5f);
  scene.Driver().RunFrame();
  const std::vector<Color32> colors = QuadColors();
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[0].a, 128);
  EXPECT_EQ(colors[1].a, 128);
  EXPECT_EQ(colors[2].a, 255);
  // Fully transparent graphics are left out of the geometry.
  group->SetAlpha(0.0f);
  scene.Driver().RunFrame();
  EXPECT_EQ(QuadColors(), (std::vector<Color32>{BLUE32}));
}

Vector3 ToPixels(const engine::Matrix4x4& clip, Vector3 p, Vector2 pixels) {
  const Vector4 c = clip * Vector4(p, 1.0f);
  return Vector3((Vector2(c) / c.w * 0.5f + 0.5f) * pixels, c.z / c.w);
}

// A canvas with an active, enabled canvas above it is part of that one's tree, not a canvas of
// its own; each edit above it (or a move to another tree) can change that, and an edit in
// another tree cannot.
TEST(CanvasNesting, ACanvasIsARootUntilAnEnabledCanvasIsAboveIt) {
  test::UiScene scene;
  engine::World& world = *scene.world;
  engine::GameObject* top = world.CreateGameObject("Top");
  engine::GameObject* holder = world.CreateGameObject("Holder", top->GetTransform());
  Canvas* inner = holder->AddComponent<Canvas>();
  engine::GameObject* other = world.CreateGameObject("Other");
  engine::GameObject* elsewhere = world.CreateGameObject("Elsewhere");
  Canvas* outer = nullptr;

  struct Step {
    const char* what;
    std::function<void()> apply;
    bool innerIsRoot;
  };
  const Step steps[] = {
      {"nothing above", [] {}, true},
      {"a canvas added above", [&] { outer = top->AddComponent<Canvas>(); }, false},
      {"a canvas in another tree", [&] { elsewhere->AddComponent<Canvas>(); }, false},
      {"the canvas above disabled", [&] { outer->SetEnabled(false); }, true},
      {"enabled again", [&] { outer->SetEnabled(true); }, false},
      {"moved to another tree", [&] { holder->GetTransform()->SetParent(other->GetTransform()); },
       true},
      {"that tree moved under the canvas",
       [&] { other->GetTransform()->SetParent(top->GetTransform()); }, false},
      {"the canvas above destroyed", [&] { world.Destroy(outer); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.apply();
    scene.Driver().RunFrame();
    EXPECT_EQ(inner->IsRootCanvas(), step.innerIsRoot);
    const std::vector<Canvas*>& roots = scene.Ui().SortedCanvases();
    EXPECT_EQ(std::find(roots.begin(), roots.end(), inner) != roots.end(), step.innerIsRoot);
  }
}

TEST(CanvasDrawing, ScreenCanvasesOverlayAndWorldCanvasesDrawPerCameraWithDepth) {
  test::UiScene scene(540, 960);
  test::RecordingDevice device;
  engine::RenderSystem::Of(*scene.world).SetDevice(&device);

  Canvas* screen = scene.MakeCanvas("Screen");
  screen->SetScaleFactor(0.5f);
  scene.Make<Image>("Button", screen, {100, 200, 50, 50});

  Canvas* panel = scene.MakeCanvas("Panel");
  panel->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
  panel->GetTransform()->SetPosition(Vector3(0, 0, 10));
  panel->GetTransform()->SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
  panel->GetRectTransform()->SetSizeDelta(Vector2(200, 100));
  scene.Make<Image>("Plate", panel, {0, 0, 200, 100});

  auto* camera = scene.world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  scene.Driver().RunFrame();
  engine::RenderSystem::Of(*scene.world).SetDevice(nullptr);

  ASSERT_EQ(device.calls.size(), 2u);
  const test::RecordingDevice::Call& world = device.calls[0];
  EXPECT_TRUE(world.depthTest);
  // The plate's bottom-left corner (-100, -50) canvas units is (-1, -0.5) in the world.
  const engine::Matrix4x4 viewProjection =
      camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
  const Vector3 expected = ToPixels(viewProjection, Vector3(-1, -0.5f, 10), {540, 960});
  const Vector3 drawn = ToPixels(world.matrix, world.firstVertex, {540, 960});
  EXPECT_NEAR(drawn.x, expected.x, 1e-2f);
  EXPECT_NEAR(drawn.y, expected.y, 1e-2f);

  // The camera's measure of the panel: 960 / (2 tan 30° × 10) pixels per metre × 0.01,
  // rounded to a quarter octave for rasterising its text.
  EXPECT_NEAR(panel->PixelsPerUnit(), std::exp2(-0.25f), 1e-4f);

  const test::RecordingDevice::Call& overlay = device.calls[1];
  EXPECT_FALSE(overlay.depthTest);
  EXPECT_EQ(overlay.indices, 6u);
  // Canvas units at scale 0.5: the button's corner lands at pixel (50, 100).
  const Vector3 pixel = ToPixels(overlay.matrix, overlay.firstVertex, {540, 960});
  EXPECT_NEAR(pixel.x, 50.0f, 1e-3f);
  EXPECT_NEAR(pixel.y, 100.0f, 1e-3f);

  // A panel that must stay readable over the models is drawn without the depth test.
  panel->SetDepthTested(false);
  const engine::Matrix4x4 worldMatrix = world.matrix;
  device.calls.clear();
  engine::RenderSystem::Of(*scene.world).SetDevice(&device);
  scene.Driver().RunFrame();
  engine::RenderSystem::Of(*scene.world).SetDevice(nullptr);
  ASSERT_EQ(device.calls.size(), 2u);
  EXPECT_FALSE(device.calls[0].depthTest);
  EXPECT_EQ(device.calls[0].matrix, worldMatrix);
}

TEST(CanvasDrawing, WorldPanelsDrawBackToFrontWithinASortingOrder) {
  test::UiScene scene(540, 960);
  test::RecordingDevice device;
  engine::RenderSystem::Of(*scene.world).SetDevice(&device);
  auto* camera = scene.world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  // Panels told apart by their number of quads; made nearest first, so that creation order
  // and distance disagree.
  const auto makePanel = [&scene](const char* name, float z, int quads, int order) {
    Canvas* panel = scene.MakeCanvas(name, order);
    panel->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    panel->GetTransform()->SetPosition(Vector3(0, 0, z));
    panel->GetTransform()->SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    for (int i = 0; i < quads; ++i) scene.Make<Image>("Plate", panel, {0, 0, 100, 50});
  };
  makePanel("Near", 5.0f, 1, 0);
  makePanel("Middle", 10.0f, 2, 0);
  makePanel("Far", 20.0f, 3, 0);
  makePanel("OnTop", 30.0f, 4, 1);  // a higher sorting order draws later, however far
  scene.Driver().RunFrame();
  engine::RenderSystem::Of(*scene.world).SetDevice(nullptr);

  std::vector<std::size_t> quads;
  for (const test::RecordingDevice::Call& call : device.calls) quads.push_back(call.indices / 6);
  EXPECT_EQ(quads, (std::vector<std::size_t>{3, 2, 1, 4}));
}

// A world panel at zero scale, or with its group at alpha 0, is passed over and not drawn; shown
// again, it draws what it drew before.
TEST(CanvasDrawing, WorldPanelsThatShowNothingAreSkipped) {
  struct Hide {
    const char* what;
    void (*hide)(Canvas&);
    void (*show)(Canvas&);
  };
  const Hide hides[] = {
      {"scale", [](Canvas& p) { p.GetTransform()->SetLocalScale(Vector3(0.0f)); },
       [](Canvas& p) { p.GetTransform()->SetLocalScale(Vector3(0.01f)); }},
      {"parent scale",
       [](Canvas& p) { p.GetTransform()->Parent()->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f)); },
       [](Canvas& p) { p.GetTransform()->Parent()->SetLocalScale(Vector3(1.0f)); }},
      {"alpha", [](Canvas& p) { p.GetComponent<engine::CanvasGroup>()->SetAlpha(0.0f); },
       [](Canvas& p) { p.GetComponent<engine::CanvasGroup>()->SetAlpha(1.0f); }},
  };
  for (const Hide& hide : hides) {
    SCOPED_TRACE(hide.what);
    test::UiScene scene(540, 960);
    test::RecordingDevice device;
    engine::RenderSystem::Of(*scene.world).SetDevice(&device);
    auto* camera = scene.world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
    camera->SetIsMain(true);
    engine::GameObject* holder = scene.world->CreateGameObject("Holder");
    holder->GetTransform()->SetPosition(Vector3(0, 0, 10));
    Canvas* panel = scene.MakeCanvas("Panel");
    panel->GetTransform()->SetParent(holder->GetTransform(), false);
    panel->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    panel->GetTransform()->SetLocalScale(Vector3(0.01f));
    panel->GetGameObject()->AddComponent<engine::CanvasGroup>();
    scene.Make<Image>("Plate", panel, {0, 0, 100, 50});
    scene.Driver().RunFrames(2);
    ASSERT_EQ(device.calls.size(), 2u);
    const test::RecordingDevice::Call shown = device.calls.back();

    hide.hide(*panel);
    scene.Driver().RunFrame();
    const auto passes = panel->PassCount();
    device.calls.clear();
    scene.Driver().RunFrames(2);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(panel->PassCount(), passes);

    hide.show(*panel);
    scene.Driver().RunFrame();
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].indices, shown.indices);
    EXPECT_EQ(device.calls[0].firstVertex, shown.firstVertex);
    EXPECT_EQ(device.calls[0].matrix, shown.matrix);
    engine::RenderSystem::Of(*scene.world).SetDevice(nullptr);
  }
}

TEST(CanvasDrawing, BillboardsTurnWorldPanelsToTheMainCamera) {
  test::UiScene scene;
  auto* camera = scene.world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  camera->GetTransform()->SetRotation(engine::Euler(35.0f, 20.0f, 0.0f));
  Canvas* panel = scene.MakeCanvas("Panel");
  panel->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
  panel->GetGameObject()->AddComponent<engine::Billboard>();
  scene.Driver().RunFrame();
  EXPECT_TRUE(engine::QuaternionsEqual(panel->GetTransform()->Rotation(),
                                       camera->GetTransform()->Rotation()));
  // Still a world panel: no screen placement is forced on it.
  EXPECT_EQ(panel->GetTransform()->Position(), Vector3(0.0f));
}

TEST(CanvasDrawing, HeadlessWorldsStillLayOutAndBuildGeometry) {
  test::UiScene scene;
  Canvas* canvas = scene.MakeCanvas();
  scene.Make<Image>("Image", canvas, {0, 0, 10, 10});
  scene.Driver().RunFrames(2);
  EXPECT_EQ(canvas->Mesh().indices.size(), 6u);
  EXPECT_EQ(canvas->GetRectTransform()->Rect().Size(), Vector2(1080, 1920));
}

}  // namespace
