// The render system without a GPU: culling, draw order, the frame's sequence of targets,
// clears and hooks, and the lighting handed to the backend.
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "recording_device.h"

namespace {

using engine::Color;
using engine::Vector3;

// Gives each test a fresh world and a recording device, and checks what the render system makes of
// the cameras, cubes and lights placed in it. A test that looks at device calls first hands the
// device over with SetDevice, then builds its scene and runs a frame through w.driver; afterwards
// it compares the recorded journal, draws, batches or constants with values worked out by hand.
// Draw lists can also be built directly with BuildDrawLists, which needs no device. The 200 by 400
// screen set here enters into the expected viewports, projections and culling edges.
struct RenderSystemTest : ::testing::Test {
  void SetUp() override {
    w->GetScreen().width = 200;
    w->GetScreen().height = 400;
  }

  engine::Camera* MakeCamera(const char* name, Vector3 position = {0, 0, 0}) {
    engine::GameObject* object = w->CreateGameObject(name);
    object->GetTransform()->SetPosition(position);
    return object->AddComponent<engine::Camera>();
  }

  engine::Renderer* MakeCube(const char* name, Vector3 position,
                             const std::shared_ptr<engine::Material>& material = nullptr) {
    engine::GameObject* object =
        engine::Primitives::CreateObject(*w, engine::PrimitiveType::Cube, name);
    object->GetTransform()->SetPosition(position);
    auto* renderer = object->GetComponent<engine::Renderer>();
    if (material) renderer->SetSharedMaterial(material);
    return renderer;
  }

  static std::shared_ptr<engine::Material> Named(const char* name, Color color,
                                                 engine::RenderMode mode) {
    auto m = std::make_shared<engine::Material>(color, engine::ShadingMode::Lit, mode);
    // The device writes this name into its journal, as in "draw stone", so tests tell draws apart
    // by it.
    m->name = name;
    return m;
  }

  engine::RenderSystem& Render() { return engine::RenderSystem::Of(*w); }

  test::TestWorld w;
  test::RecordingDevice device;
};

TEST_F(RenderSystemTest, CullsWhatTheCameraCannotSee) {
  engine::Camera* camera = MakeCamera("eye");
  camera->SetFarClipPlane(50.0f);
  // All layers except layer 5, which the masked case below moves its cube to.
  camera->SetCullingMask(~(1u << 5));
  struct Case {
    const char* name;
    Vector3 position;
    bool seen;
    // Applied to the cube after it is created; null leaves the cube as it is. A plain function
    // pointer, so the lambdas in the table cannot capture anything.
    void (*change)(engine::Renderer&);
  };
  // The cubes reach 0.5 from their centre. At z = 50.3 the near face is at 49.8, inside the far
  // plane at 50, while at z = 60 it is at 59.5, outside. For the left edge, 10 * 200 / 400 * 0.577
  // puts the view's border at x = -2.885 for depth 10; the centre at -3.285 leaves the cube's
  // right face at -2.785, a tenth of a unit inside.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true, nullptr},
      {"behind", {0, 0, -10}, false, nullptr},
      {"far off to the side", {40, 0, 10}, false, nullptr},
      {"past the far plane", {0, 0, 60}, false, nullptr},
      {"straddling the far plane", {0, 0, 50.3f}, true, nullptr},
      {"straddling the left edge",
       {-10.0f * 200.0f / 400.0f * 0.577f - 0.4f, 0, 10},
       true,
       nullptr},
      {"on a masked layer",
       {0, 1, 10},
       false,
       [](engine::Renderer& r) { r.GetGameObject()->SetLayer(5); }},
      {"on another layer",
       {0, -1, 10},
       true,
       [](engine::Renderer& r) { r.GetGameObject()->SetLayer(6); }},
      {"disabled", {1, 0, 10}, false, [](engine::Renderer& r) { r.SetEnabled(false); }},
      {"hidden",
       {-1, 0, 10},
       false,
       [](engine::Renderer& r) { r.GetGameObject()->SetActive(false); }},
  };
  std::vector<engine::Renderer*> renderers;
  for (const Case& c : cases) {
    renderers.push_back(MakeCube(c.name, c.position));
    if (c.change != nullptr) c.change(*renderers.back());
  }
  // Must come before the checks of IsVisible, which read back what this build decided for the
  // camera.
  const engine::DrawListStats stats = Render().BuildDrawLists(*camera);
  int expected = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(renderers[i]->IsVisible(), cases[i].seen) << cases[i].name;
    expected += cases[i].seen ? 1 : 0;
  }
  EXPECT_EQ(stats.visible, expected);
  // Of the ten cubes the disabled and the hidden one are not counted, which leaves 8. The one on
  // the masked layer and those out of view still count here, though they are not among the 4
  // visible.
  EXPECT_EQ(stats.renderers, static_cast<int>(std::size(cases)) - 2);  // enabled ones only
  EXPECT_EQ(stats.opaqueDraws, expected);
}

TEST_F(RenderSystemTest, OpaqueGroupsByMaterialThenTransparentFromFarToNear) {
  Render().SetDevice(&device);
  MakeCamera("eye");
  const auto stone = Named("stone", Color::GRAY, engine::RenderMode::Opaque);
  const auto grass = Named("grass", Color::GREEN, engine::RenderMode::Opaque);
  const auto glass = Named("glass", {1, 1, 1, 0.5f}, engine::RenderMode::Transparent);
  const auto smoke = Named("smoke", {1, 1, 1, 0.5f}, engine::RenderMode::Transparent);
  // The cubes are created with materials and distances mixed, so drawing in creation order would
  // not pass.
  MakeCube("near glass", {0, 0, 5}, glass);
  MakeCube("stone a", {1, 0, 10}, stone);
  MakeCube("far glass", {0, 0, 15}, glass);
  MakeCube("grass a", {-1, 0, 10}, grass);
  MakeCube("mid smoke", {0, 0, 10}, smoke);
  MakeCube("stone b", {2, 0, 10}, stone);
  MakeCube("grass b", {-2, 0, 10}, grass);
  engine::Renderer* overlay = MakeCube("overlay glass", {0, 1, 20}, glass);
  overlay->SetSortingOrder(1);  // drawn last although farthest

  w.driver->RunFrame();
  std::vector<std::string> draws;
  for (const auto& d : device.draws) draws.push_back(d.material->name);
  ASSERT_EQ(draws.size(), 8u);
  // Opaque first, each material's draws together (the group order is not specified).
  const std::vector<std::string> opaque(draws.begin(), draws.begin() + 4);
  EXPECT_TRUE((opaque == std::vector<std::string>{"stone", "stone", "grass", "grass"}) ||
              (opaque == std::vector<std::string>{"grass", "grass", "stone", "stone"}));
  // Smoke at 10 falls between glass at 15 and glass at 5, so distance wins over grouping by
  // material here. The last glass is the overlay, whose sorting order wins over distance in turn.
  EXPECT_EQ(std::vector<std::string>(draws.begin() + 4, draws.end()),
            (std::vector<std::string>{"glass", "smoke", "glass", "glass"}));
  // Three of the transparent draws share the name glass, so their depths tell them apart. Column 3
  // of the matrix holds the translation.
  EXPECT_NEAR(device.draws[4].meshToWorld[3].z, 15.0f, 1e-5f);
  EXPECT_NEAR(device.draws[6].meshToWorld[3].z, 5.0f, 1e-5f);
  EXPECT_NEAR(device.draws[7].meshToWorld[3].z, 20.0f, 1e-5f);
}

TEST_F(RenderSystemTest, DrawsInARowSharingMeshAndMaterialGoOutAsOneCallInTheirOrder) {
  Render().SetDevice(&device);
  engine::Camera* camera = MakeCamera("eye");
  const auto stone = Named("stone", Color::GRAY, engine::RenderMode::Opaque);
  const auto glass = Named("glass", {1, 1, 1, 0.5f}, engine::RenderMode::Transparent);
  for (int i = 0; i < 3; ++i) MakeCube("stone", {static_cast<float>(i), 0, 10}, stone);
  // Back to front: glass at 20 and 18, a sphere of glass at 16 between, glass at 14 and 12.
  for (const float z : {12.0f, 20.0f, 14.0f, 18.0f}) MakeCube("glass", {0, 0, z}, glass);
  engine::GameObject* sphere =
      engine::Primitives::CreateObject(*w, engine::PrimitiveType::Sphere, "glass ball");
  sphere->GetTransform()->SetPosition({0, 0, 16});
  // The same material as the glass cubes, so it is the different mesh alone that breaks the run.
  sphere->GetComponent<engine::Renderer>()->SetSharedMaterial(glass);

  w.driver->RunFrame();
  // Three stones, the glass at 20 and 18, the sphere alone, then the glass at 14 and 12. Joining
  // all four glass cubes into one call would draw the sphere out of its back to front place.
  EXPECT_EQ(device.batches, (std::vector<std::size_t>{3, 2, 1, 2}));
  std::vector<float> depths;
  for (const auto& d : device.draws) depths.push_back(d.meshToWorld[3].z);
  // One entry per instance, so this also checks the order of the matrices within a batch.
  EXPECT_EQ(depths, (std::vector<float>{10, 10, 10, 20, 18, 16, 14, 12}));
  EXPECT_EQ(Render().BuildDrawLists(*camera).batches, 4);
}

// Writes into the same journal as the device, which shows where OnGUI falls among the device
// calls. The vector is borrowed and has to be alive whenever OnGUI runs; clearing it, as Reset
// does, keeps the pointer good.
class GuiRecorder : public engine::Behaviour {
 public:
  explicit GuiRecorder(std::vector<std::string>& journal) : _journal(&journal) {}

 protected:
  void OnGUI() override { _journal->push_back("OnGUI"); }

 private:
  std::vector<std::string>* _journal;
};

TEST_F(RenderSystemTest, AFrameDrawsCamerasByDepthThenTheOverlays) {
  Render().SetDevice(&device);
  engine::Camera* front = MakeCamera("front");
  front->SetDepth(5.0f);
  front->SetClearFlags(engine::CameraClearFlags::Depth);
  // Fractions of the screen: half of 200 and a quarter of 400 give the expected "viewport 100 0
  // 100 100".
  front->SetRect({0.5f, 0.0f, 0.5f, 0.25f});
  engine::Camera* back = MakeCamera("back");
  back->SetDepth(-1.0f);
  engine::Camera* mirror = MakeCamera("mirror");
  auto texture = std::make_shared<engine::RenderTexture>(64, 32);
  texture->name = "mirror texture";
  mirror->SetTargetTexture(texture);
  // No clear line is therefore expected between the mirror's viewport and its draw.
  mirror->SetClearFlags(engine::CameraClearFlags::Nothing);
  MakeCube("cube", {0, 0, 10}, Named("paint", Color::RED, engine::RenderMode::Opaque));
  w->CreateGameObject("gui")->AddComponent<GuiRecorder>(device.journal);

  std::vector<engine::RenderView> views;
  // Makes a handler that logs the hook's name with the camera's, or "screen" when the view has no
  // camera, and keeps a copy of the view. The handler refers to the local views, so the hooks may
  // run only while this test is running.
  const auto record = [this, &views](const char* hook) {
    return engine::Event<const engine::RenderView&>::Handler::FromCallable(
        [this, &views, hook](const engine::RenderView& view) {
          device.journal.push_back(fmt::format(
              "{} {}", hook, view.camera ? view.camera->GetGameObject()->Name() : "screen"));
          views.push_back(view);
        });
  };
  Render().cameraRendered.Add(record("cameraRendered"));
  Render().screenOverlay.Add(record("screenOverlay"));
  Render().guiOverlay.Add(record("guiOverlay"));

  w.driver->RunFrame();
  // The cameras were created as front, back, mirror but come out as back, mirror, front: the
  // mirror, with its depth left alone, falls between -1 and 5. Each overlay stage sets the screen
  // target and the full viewport anew, since the last camera left a smaller one.
  const std::vector<std::string> expected{"target screen",
                                          "viewport 0 0 200 400",
                                          "clear color depth",
                                          "draw paint",
                                          "cameraRendered back",
                                          "target mirror texture",
                                          "viewport 0 0 64 32",
                                          "draw paint",
                                          "cameraRendered mirror",
                                          "target screen",
                                          "viewport 100 0 100 100",
                                          "clear depth",
                                          "draw paint",
                                          "cameraRendered front",
                                          "target screen",
                                          "viewport 0 0 200 400",
                                          "screenOverlay screen",
                                          "OnGUI",
                                          "target screen",
                                          "viewport 0 0 200 400",
                                          "guiOverlay screen"};
  EXPECT_EQ(device.journal, expected);
  EXPECT_EQ(device.backBufferWidth, 200);
  EXPECT_EQ(device.backBufferHeight, 400);

  // Camera hooks carry the camera's own matrices and target size; the overlays a pixel
  // projection of the screen with the origin at the bottom left.
  ASSERT_EQ(views.size(), 5u);
  // The views follow the order of the hooks: 0 to 2 are the back, mirror and front cameras, 3 is
  // screenOverlay and 4 is guiOverlay.
  EXPECT_EQ(views[1].camera, mirror);
  EXPECT_EQ(views[1].pixelWidth, 64);
  EXPECT_EQ(views[1].viewProjection, mirror->ProjectionMatrix() * mirror->WorldToCameraMatrix());
  // The pixel (200, 400) is the top right corner of the screen and has to land on (1, 1) after the
  // divide by w; pixel (0, 0) below lands on (-1, -1).
  const engine::Vector4 corner = views[3].viewProjection * engine::Vector4(200, 400, 0, 1);
  EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-5f);
  EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);
  const engine::Vector4 origin = views[4].viewProjection * engine::Vector4(0, 0, 0, 1);
  EXPECT_NEAR(origin.x / origin.w, -1.0f, 1e-5f);
  EXPECT_NEAR(origin.y / origin.w, -1.0f, 1e-5f);
  EXPECT_EQ(views[3].pixelHeight, 400);

  // Without a device a frame touches nothing and no hook runs.
  Render().SetDevice(nullptr);
  device.Reset();
  w.driver->RunFrame();
  // This line comes from the GuiRecorder component and not from the device, so scripts still get
  // OnGUI. A hook that ran would have added its own line.
  EXPECT_EQ(device.journal, std::vector<std::string>{"OnGUI"});
}

TEST_F(RenderSystemTest, NothingDrawingTheScreenLeavesItClearedBlack) {
  Render().SetDevice(&device);
  // The only camera draws into a texture, so the clear of the screen cannot come from a camera. It
  // is expected ahead of the texture's own pass.
  MakeCamera("offscreen")->SetTargetTexture(std::make_shared<engine::RenderTexture>(8, 8));
  w.driver->RunFrame();
  ASSERT_GE(device.journal.size(), 3u);
  EXPECT_EQ(device.journal[0], "target screen");
  EXPECT_EQ(device.journal[2], "clear color depth");
}

TEST_F(RenderSystemTest, LightingComesFromTheFirstEnabledLight) {
  Render().SetDevice(&device);
  engine::Camera* camera = MakeCamera("eye", {1, 2, 3});
  Render().SetAmbientLight({0.1f, 0.2f, 0.3f, 1.0f});
  w.driver->RunFrame();
  // With no light in the world the light colour is black, and the ambient light is passed on as
  // set.
  EXPECT_EQ(device.constants.lightColor, Color::BLACK);
  EXPECT_EQ(device.constants.ambient, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_TRUE(engine::VectorsEqual(device.constants.cameraPosition, {1, 2, 3}));
  EXPECT_EQ(device.constants.viewProjection,
            camera->ProjectionMatrix() * camera->WorldToCameraMatrix());

  engine::GameObject* sun = w->CreateGameObject("sun");
  sun->GetTransform()->SetRotation(engine::Euler(90, 0, 0));  // shining straight down
  auto* light = sun->AddComponent<engine::Light>();
  light->SetColor({1.0f, 0.5f, 0.25f, 1.0f});
  light->SetIntensity(2.0f);
  auto* moon = w->CreateGameObject("moon")->AddComponent<engine::Light>();
  w.driver->RunFrame();
  EXPECT_EQ(Render().MainLight(), light);
  // Colour times intensity, not cut off at 1: (1, 0.5, 0.25) times 2 gives (2, 1, 0.5), with alpha
  // left at 1.
  EXPECT_EQ(device.constants.lightColor, (Color{2.0f, 1.0f, 0.5f, 1.0f}));
  EXPECT_TRUE(engine::VectorsEqual(device.constants.lightDirection, {0, -1, 0}));
  light->SetEnabled(false);
  // Turning the sun off is enough to make the moon the main light, without another frame.
  EXPECT_EQ(Render().MainLight(), moon);
}

TEST_F(RenderSystemTest, ADestroyedCameraOrRendererIsSkippedSafely) {
  Render().SetDevice(&device);
  engine::Camera* first = MakeCamera("first");
  engine::Camera* second = MakeCamera("second");
  // A higher depth puts this camera after the first, so it is destroyed while its turn in the same
  // frame is still to come.
  second->SetDepth(1.0f);
  const engine::Ref<engine::Camera> doomedCamera(second);
  const engine::Ref<engine::Renderer> doomedCube(MakeCube("cube", {0, 0, 10}));
  // A canvas drawn for the first camera destroys the second camera and the cube.
  Render().cameraRendered.Add(engine::Event<const engine::RenderView&>::Handler::FromCallable(
      [&](const engine::RenderView& view) {
        if (view.camera != first) return;
        // The hook runs again in the second frame. The references are empty by then, which keeps
        // it from destroying anything twice.
        if (doomedCamera) w->DestroyImmediate(doomedCamera->GetGameObject());
        if (doomedCube) w->DestroyImmediate(doomedCube->GetGameObject());
      }));
  w.driver->RunFrame();
  // The one draw is the first camera's, made before its hook ran; the second camera would have
  // added another.
  EXPECT_EQ(device.draws.size(), 1u);
  device.Reset();
  w.driver->RunFrame();
  EXPECT_TRUE(device.draws.empty());
}

}  // namespace
