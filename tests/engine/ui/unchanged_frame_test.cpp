// Frames passed over as unchanged: each kind of visible change draws the next frame, a frame
// in which nothing changed is not drawn, and what the change counts cannot follow (a handler
// of the drawing hooks nobody declared) draws every frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "ui_scene.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::Vector3;

/// Draws one immediate-mode label with the text it is given.
class GuiText : public engine::Behaviour {
 public:
  std::string text = "Score 10";

 protected:
  void OnGUI() override { engine::Gui::Label(Rect{10.0f, 10.0f, 300.0f, 40.0f}, text); }
};

/// Counts what reaches the device: a frame passed over sends nothing.
class CountingDevice final : public engine::GraphicsDevice {
 public:
  void DrawUi(const engine::UiMesh&, const engine::Matrix4x4&, bool) override { ++calls; }
  bool ReadPixels(int, int, int, int, engine::Texture2D&) override { return false; }
  bool SetRenderTarget(const engine::RenderTexture*) override { return true; }
  void Clear(bool, bool, Color) override { ++calls; }
  void DrawMesh(const engine::Mesh&, const engine::Material&, const engine::Matrix4x4&) override {
    ++calls;
  }
  int calls = 0;
};

// A camera, a lit cube with its own material and a texture, a screen canvas with a label and
// an image under a group, and an immediate-mode label.
struct Scene {
  Scene() : ui(200, 400) {
    engine::GameObject* eye = ui.world->CreateGameObject("Camera");
    eye->GetTransform()->SetPosition(Vector3(0, 0, -10));
    camera = eye->AddComponent<engine::Camera>();
    camera->SetIsMain(true);
    light = ui.world->CreateGameObject("Light")->AddComponent<engine::Light>();
    engine::GameObject* cubeObject =
        engine::Primitives::CreateObject(*ui.world, engine::PrimitiveType::Cube, "Cube");
    cube = cubeObject->GetComponent<engine::MeshRenderer>();
    mesh = engine::Primitives::Plane(2);  // its own, to edit
    cubeObject->GetComponent<engine::MeshFilter>()->SetMesh(mesh);
    texture = std::make_shared<engine::Texture2D>(2, 2);
    cube->Material()->SetMainTexture(texture);
    engine::Canvas* canvas = ui.MakeCanvas();
    group = canvas->GetGameObject()->AddComponent<engine::CanvasGroup>();
    label = ui.Make<engine::Label>("Label", canvas, Rect{0, 0, 200, 40});
    label->SetText("Level 1");
    image = ui.Make<engine::Image>("Image", canvas, Rect{0, 50, 40, 40});
    gui = ui.world->CreateGameObject("Gui")->AddComponent<GuiText>();
    Render().SetDevice(&device);
    Render().SetSkipUnchangedFrames(true);
  }

  engine::RenderSystem& Render() { return engine::RenderSystem::Of(*ui.world); }
  engine::World& World() { return *ui.world; }

  // Frames until one is passed over (the first frames lay out, build glyphs and settle).
  bool Settle() {
    for (int i = 0; i < 8; ++i) {
      ui.Driver().RunFrame();
      if (!Render().LastFrameDrawn()) return true;
    }
    return false;
  }

  test::UiScene ui;
  CountingDevice device;
  engine::Camera* camera = nullptr;
  engine::Light* light = nullptr;
  engine::MeshRenderer* cube = nullptr;
  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Texture2D> texture;
  engine::CanvasGroup* group = nullptr;
  engine::Label* label = nullptr;
  engine::Image* image = nullptr;
  GuiText* gui = nullptr;
};

struct ChangeCase {
  const char* name;
  std::function<void(Scene&)> change;
  bool drawn;  // whether the frame after the change must be drawn
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class UnchangedFrameTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(UnchangedFrameTest, TheFrameAfterAChangeIsDrawnAndTheOneAfterThatIsNot) {
  Scene scene;
  ASSERT_TRUE(scene.Settle()) << "the still scene kept being drawn";
  const std::uint64_t skippedBefore = scene.Render().SkippedFrameCount();

  GetParam().change(scene);
  const int callsBefore = scene.device.calls;
  scene.ui.Driver().RunFrame();
  EXPECT_EQ(scene.Render().LastFrameDrawn(), GetParam().drawn);
  EXPECT_EQ(scene.device.calls > callsBefore, GetParam().drawn);

  // Nothing changed since: passed over, sending nothing to the device.
  const int callsAfter = scene.device.calls;
  scene.ui.Driver().RunFrame();
  EXPECT_FALSE(scene.Render().LastFrameDrawn());
  EXPECT_EQ(scene.device.calls, callsAfter);
  EXPECT_GT(scene.Render().SkippedFrameCount(), skippedBefore);
}

const ChangeCase CASES[] = {
    {"Nothing", [](Scene&) {}, false},
    {"ObjectMoved", [](Scene& s) { s.cube->GetTransform()->SetPosition(Vector3(1, 0, 0)); }, true},
    {"ObjectSetWhereItIs", [](Scene& s) { s.cube->GetTransform()->SetPosition(Vector3(0)); },
     false},
    {"ObjectHidden", [](Scene& s) { s.cube->GetGameObject()->SetActive(false); }, true},
    {"RendererDisabled", [](Scene& s) { s.cube->SetEnabled(false); }, true},
    {"LayerChanged", [](Scene& s) { s.cube->GetGameObject()->SetLayer(5); }, true},
    {"SortingOrder", [](Scene& s) { s.cube->SetSortingOrder(3); }, true},
    {"MaterialColour", [](Scene& s) { s.cube->Material()->SetColor(Color::RED); }, true},
    {"MaterialColourBySmallSteps",
     [](Scene& s) {
       // Below Color's own tolerance, yet a change.
       Color c = s.cube->Material()->Color();
       c.r -= 1e-6f;
       s.cube->Material()->SetColor(c);
     },
     true},
    {"MaterialColourAsItIs",
     [](Scene& s) { s.cube->Material()->SetColor(s.cube->Material()->Color()); }, false},
    {"MaterialSwapped",
     [](Scene& s) { s.cube->SetSharedMaterial(std::make_shared<engine::Material>(Color::BLUE)); },
     true},
    {"MeshEdited",
     [](Scene& s) {
       const auto vertices = s.mesh->Vertices();
       std::vector<Vector3> moved(vertices.begin(), vertices.end());
       moved[0].y += 0.5f;
       s.mesh->SetVertices(moved);
     },
     true},
    {"MeshReplaced",
     [](Scene& s) {
       s.cube->GetGameObject()->GetComponent<engine::MeshFilter>()->SetMesh(
           engine::Primitives::Get(engine::PrimitiveType::Sphere));
     },
     true},
    {"TexturePixelsApplied",
     [](Scene& s) {
       s.texture->SetPixel(0, 0, Color::GREEN);
       s.texture->Apply();
     },
     true},
    {"CameraMoved",
     [](Scene& s) { s.camera->GetTransform()->SetPosition(Vector3(0, 1, -10)); }, true},
    {"CameraBackground", [](Scene& s) { s.camera->SetBackgroundColor(Color::WHITE); }, true},
    {"CameraBackgroundAsItIs",
     [](Scene& s) { s.camera->SetBackgroundColor(s.camera->BackgroundColor()); }, false},
    {"CameraFieldOfView", [](Scene& s) { s.camera->SetFieldOfView(30.0f); }, true},
    {"CameraDisabled", [](Scene& s) { s.camera->SetEnabled(false); }, true},
    {"LightIntensity", [](Scene& s) { s.light->SetIntensity(0.25f); }, true},
    {"AmbientLight", [](Scene& s) { s.Render().SetAmbientLight(Color::RED); }, true},
    {"Fog", [](Scene& s) { s.Render().SetFog(engine::FogSettings{true}); }, true},
    {"ScreenResized", [](Scene& s) { s.World().GetScreen().width = 300; }, true},
    {"SafeArea", [](Scene& s) { s.World().GetScreen().safeArea = Rect{0, 10, 200, 380}; }, true},
    {"LabelText", [](Scene& s) { s.label->SetText("Level 2"); }, true},
    {"LabelTextAsItIs", [](Scene& s) { s.label->SetText("Level 1"); }, false},
    {"ImageColour", [](Scene& s) { s.image->SetColor(Color::RED); }, true},
    {"CanvasGroupAlpha", [](Scene& s) { s.group->SetAlpha(0.5f); }, true},
    {"CanvasHidden", [](Scene& s) { s.group->GetGameObject()->SetActive(false); }, true},
    {"GuiLabelText", [](Scene& s) { s.gui->text = "Score 11"; }, true},
    {"GuiLabelGone", [](Scene& s) { s.gui->SetEnabled(false); }, true},
    {"RedrawRequested", [](Scene& s) { s.Render().RequestRedraw(); }, true},
    {"DeviceReplaced",
     [](Scene& s) {
       static CountingDevice other;
       s.Render().SetDevice(&other);
       s.Render().SetDevice(&s.device);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Changes, UnchangedFrameTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ChangeCase>& change) {
                           return std::string(change.param.name);
                         });

TEST(UnchangedFrames, AnUndeclaredHandlerOfTheDrawingHooksDrawsEveryFrame) {
  Scene scene;
  ASSERT_TRUE(scene.Settle());
  int overlays = 0;
  const auto handler = engine::Delegate<void(const engine::RenderView&)>::FromCallable(
      [&overlays](const engine::RenderView&) { ++overlays; });
  scene.Render().screenOverlay.Add(handler);
  for (int i = 0; i < 3; ++i) {
    scene.ui.Driver().RunFrame();
    EXPECT_TRUE(scene.Render().LastFrameDrawn());
  }
  EXPECT_EQ(overlays, 3);
  scene.Render().screenOverlay.Remove(handler);
  EXPECT_TRUE(scene.Settle());
}

TEST(UnchangedFrames, WithoutSkippingEveryFrameIsDrawn) {
  Scene scene;
  scene.Render().SetSkipUnchangedFrames(false);
  const std::uint64_t drawnBefore = scene.Render().DrawnFrameCount();
  for (int i = 0; i < 4; ++i) scene.ui.Driver().RunFrame();
  EXPECT_TRUE(scene.Render().LastFrameDrawn());
  EXPECT_EQ(scene.Render().DrawnFrameCount(), drawnBefore + 4);
  EXPECT_EQ(scene.Render().SkippedFrameCount(), 0u);
}

TEST(UnchangedFrames, APassedOverFrameRunsItsBehavioursAllTheSame) {
  Scene scene;
  ASSERT_TRUE(scene.Settle());
  const std::uint64_t frames = scene.World().GetClock().FrameCount();
  scene.ui.Driver().RunFrame();
  EXPECT_FALSE(scene.Render().LastFrameDrawn());
  EXPECT_EQ(scene.World().GetClock().FrameCount(), frames + 1);
  // The immediate-mode label was queued again, and compared, not drawn.
  EXPECT_FALSE(engine::UiSystem::Of(scene.World()).GuiMesh().Empty());
}

}  // namespace
