// Immediate-mode labels: queued only from OnGUI, placed from the top-left of the screen,
// gone the next frame unless drawn again, and drawn on the overlay hook.
#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/render/render_system.h"
#include "engine/ui/gui.h"
#include "ui_scene.h"

namespace {

using engine::Rect;

/// Draws one label from Update or OnGUI, as told.
class GuiWriter : public engine::Behaviour {
 public:
  bool inUpdate = false;
  bool inGui = false;

 protected:
  void Update() override {
    if (inUpdate) engine::Gui::Label(LABEL_RECT, "FPS 60", Style());
  }
  void OnGUI() override {
    if (inGui) engine::Gui::Label(LABEL_RECT, "FPS 60", Style());
  }

 public:
  static constexpr Rect LABEL_RECT{15.0f, 15.0f, 400.0f, 60.0f};
  static engine::GuiStyle Style() {
    engine::GuiStyle style;
    style.fontSize = 30.0f;
    return style;
  }
};

class GuiTest : public ::testing::Test {
 protected:
  GuiTest() {
    writer = scene.world->CreateGameObject("Meter")->AddComponent<GuiWriter>();
    (void)scene.Ui();
  }
  const engine::UiMesh& Mesh() { return scene.Ui().GuiMesh(); }

  test::UiScene scene{540, 960};
  GuiWriter* writer = nullptr;
};

TEST_F(GuiTest, QueuesGlyphQuadsOnlyDuringOnGui) {
  test::LogCapture log;
  writer->inUpdate = true;
  scene.Driver().RunFrames(2);
  EXPECT_TRUE(Mesh().Empty());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[Gui]"), 1);  // once, not every frame

  writer->inUpdate = false;
  writer->inGui = true;
  scene.Driver().RunFrame();
  ASSERT_FALSE(Mesh().Empty());
  EXPECT_EQ(Mesh().indices.size() % 6, 0u);
  EXPECT_GE(Mesh().indices.size(), 5u * 6u);  // "FPS60": five glyphs with ink
  ASSERT_FALSE(Mesh().commands.empty());
  EXPECT_TRUE(Mesh().commands[0].alphaOnly);
  // The rect is measured from the top-left: the glyphs sit near the top of the screen.
  for (const engine::UiVertex& v : Mesh().vertices) {
    EXPECT_GE(v.position.x, 15.0f - 1.0f);
    EXPECT_LE(v.position.y, 960.0f - 15.0f + 1.0f);
    EXPECT_GE(v.position.y, 960.0f - 15.0f - 60.0f - 1.0f);
  }

  writer->inGui = false;
  scene.Driver().RunFrame();
  EXPECT_TRUE(Mesh().Empty());
}

TEST_F(GuiTest, LabelsDrawOnTheOverlayWithTheScreenProjection) {
  test::RecordingDevice device;
  engine::RenderSystem::Of(*scene.world).SetDevice(&device);
  writer->inGui = true;
  scene.Driver().RunFrame();
  engine::RenderSystem::Of(*scene.world).SetDevice(nullptr);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_FALSE(device.calls[0].depthTest);
  EXPECT_EQ(device.calls[0].indices, Mesh().indices.size());
  // Pixel (0, 960) is the top-left corner of clip space.
  const engine::Vector4 corner = device.calls[0].matrix * engine::Vector4(0, 960, 0, 1);
  EXPECT_NEAR(corner.x / corner.w, -1.0f, 1e-5f);
  EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);
}

}  // namespace
